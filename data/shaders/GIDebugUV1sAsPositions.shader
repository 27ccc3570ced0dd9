# The GI debug view's UV layout: a renderer's lightmap UVs drawn as
# positions over the texture overlay, in one colour.
shader "Hidden/GIDebug/UV1sAsPositions"
resource extra
property _Color "Color" color 1 1 1 1
property _StaticUV1 "Static UV1" float 0
subshader
pass
ztest always
zwrite off
cull off
blend srcalpha oneminussrcalpha
program GIDebugUV1sAsPositions
