# The depth blit from a multisampled depth texture. The device samples a
# multisampled texture through its resolved surface, so this draws as
# "Hidden/BlitToDepth" does.
shader "Hidden/BlitToDepth_MSAA"
resource extra
property _MainTex "Texture" texture 2D white
subshader
pass
ztest always
zwrite on
cull off
colormask 0
program BlitToDepth
