# The panels' covers: the canvas's default material, and while the blur
# behind the panels is on (the global keyword BLUR_BEHIND_ON) the blurred
# copy of the office (_BlurBehindTex, lying on the screen where
# _BlurBehindRect says, in screen fractions) shows under the cover's tint,
# the tint's alpha giving how much of it the cover lets through.
shader "UI/Blur Behind"
resource extra
property _MainTex "Sprite Texture" texture 2D white perrendererdata
property _Color "Tint" color 1 1 1 1
property _StencilCompare "Stencil Comparison" float 8
property _StencilRef "Stencil ID" float 0
property _StencilPass "Stencil Operation" float 0
property _StencilWriteMask "Stencil Write Mask" float 255
property _StencilReadMask "Stencil Read Mask" float 255
property _ColorWriteMask "Color Mask" float 15
subshader
tag Queue Transparent
tag IgnoreProjector True
tag RenderType Transparent
tag PreviewType Plane
tag CanUseSpriteAtlas True
pass
name "Default"
cull off
zwrite off
ztest [vezoz_GUIZTestMode]
blend srcalpha oneminussrcalpha
colormask [_ColorWriteMask]
stencil ref [_StencilRef] comp [_StencilCompare] pass [_StencilPass] readmask [_StencilReadMask] writemask [_StencilWriteMask]
variant
variant VEZOZ_UI_CLIP_RECT
variant BLUR_BEHIND_ON
variant BLUR_BEHIND_ON VEZOZ_UI_CLIP_RECT
program UIBlurBehind
