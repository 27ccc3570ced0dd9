# Graphics.Blit's default copy: the source texel for texel.
shader "Hidden/BlitCopy"
resource extra
property _MainTex "Texture" texture 2D white
subshader
pass
ztest always
zwrite off
cull off
program BlitCopy
