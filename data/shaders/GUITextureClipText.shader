# Immediate-mode GUI text inside the GUI clip: vertex colour and _Color over
# the glyph coverage.
shader "Hidden/Internal-GUITextureClipText"
resource extra
property _MainTex "Font Texture" texture 2D white
property _Color "Text Color" color 1 1 1 1
property _GUIClipTexture "Clip Texture" texture 2D white hideininspector
subshader
tag RenderType Overlay
pass
cull off
zwrite off
ztest always
blend srcalpha oneminussrcalpha
program GUITextureClipText
