# Copies one mip level (possibly fractional) of a cube map into a face of
# another, one quad per face and level.
shader "Hidden/CubeCopy"
resource extra
property _MainTex "Main" texture cube grey
property _Level "Level" float 0
subshader
pass
ztest always
zwrite off
cull off
program CubeCopy
