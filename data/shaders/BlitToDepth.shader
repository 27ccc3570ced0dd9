# A texture's depth (its first channel) written into the depth buffer; no
# colour is written.
shader "Hidden/BlitToDepth"
resource extra
property _MainTex "Texture" texture 2D white
subshader
pass
ztest always
zwrite on
cull off
colormask 0
program BlitToDepth
