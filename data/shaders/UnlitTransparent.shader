# One flat colour with its alpha, blended over what lies behind without
# writing depth; unaffected by lights.
shader "Vezoz/Unlit Transparent Color"
resource extra
property _Color "Main Color" color 1 1 1 0.5
subshader
lod 100
tag Queue Transparent
tag IgnoreProjector True
tag RenderType Transparent
pass
zwrite off
blend srcalpha oneminussrcalpha
program UnlitColor
