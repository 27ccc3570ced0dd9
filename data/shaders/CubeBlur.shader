# One level of a cube map's blurred mip chain from the level above: a box of
# samples around each direction, _Radius texels of _Texel wide each way.
shader "Hidden/CubeBlur"
resource extra
property _MainTex "Main" texture cube grey
property _Level "Level" float 0
property _Texel "Texel" float 0.0078125
property _Scale "Scale" float 1
property _Radius "Radius" float 3
subshader
pass
ztest always
zwrite off
cull off
program CubeBlur
