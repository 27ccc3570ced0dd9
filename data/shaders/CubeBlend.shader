# Blends two cube maps into a third, one face and mip level per quad; the
# quad's texture coordinates are the cube directions of its corners.
shader "Hidden/CubeBlend"
resource extra
property _TexA "Cubemap A" texture cube grey
property _TexB "Cubemap B" texture cube grey
property _value "Value" float 0.5
property _Level "Level" float 0
subshader
pass
ztest always
zwrite off
cull off
program CubeBlend
