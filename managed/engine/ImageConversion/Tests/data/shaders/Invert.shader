# The test's inverting blit: one minus the source texel, every channel.
shader "Test/Invert"
resource extra
property _MainTex "Texture" texture 2D white
subshader
pass
ztest always
zwrite off
cull off
program Invert
