# Immediate-mode GUI textures.
shader "Hidden/Internal-GUITexture"
resource extra
property _MainTex "Texture" texture 2D white
property _ManualTex2SRGB "Gamma from linear" float 0 hideininspector
subshader
tag RenderType Overlay
pass
cull off
zwrite off
ztest always
blend srcalpha oneminussrcalpha
program GUITexture
