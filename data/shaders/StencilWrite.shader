# Stencil pre-passes: no colour and no depth written; the caller sets the
# stencil state.
shader "Hidden/Internal-StencilWrite"
resource extra
subshader
pass
colormask 0
zwrite off
cull off
program PositionOnly
