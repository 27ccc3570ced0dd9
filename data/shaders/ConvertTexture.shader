# One face of a cube map into a 2D target or a face of another cube.
shader "Hidden/ConvertTexture"
resource extra
property _MainTex "Texture" texture cube white
property _faceIndex "Face" float 0
subshader
pass
ztest always
zwrite off
cull off
program ConvertTexture
