# GUI rectangles with rounded corners and borders, inside the GUI clip.
shader "Hidden/Internal-GUIRoundedRect"
resource extra
property _MainTex "Texture" texture 2D white
property _ManualTex2SRGB "Gamma from linear" float 0 hideininspector
property _GUIClipTexture "Clip Texture" texture 2D white hideininspector
property _Rect "Rect" vector 0 0 0 0 hideininspector
property _CornerRadiuses "Corner radiuses" vector 0 0 0 0 hideininspector
property _BorderWidths "Border widths" vector 0 0 0 0 hideininspector
subshader
tag RenderType Overlay
pass
cull off
zwrite off
ztest always
blend srcalpha oneminussrcalpha
program GUIRoundedRect
