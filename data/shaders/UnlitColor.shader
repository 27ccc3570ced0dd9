# One flat colour, opaque, unaffected by lights.
shader "Unlit/Color"
resource extra
property _Color "Main Color" color 1 1 1 1
subshader
lod 100
tag RenderType Opaque
pass
program UnlitColor
