# The canvas's default material: texture plus _TextureSampleAdd times the
# vertex colour and _Color, blended; stencil settings for masks, the colour
# mask and the depth test (overlay canvases draw always) come from properties.
shader "UI/Default"
resource extra
property _MainTex "Sprite Texture" texture 2D white perrendererdata
property _Color "Tint" color 1 1 1 1
property _StencilCompare "Stencil Comparison" float 8
property _StencilRef "Stencil ID" float 0
property _StencilPass "Stencil Operation" float 0
property _StencilWriteMask "Stencil Write Mask" float 255
property _StencilReadMask "Stencil Read Mask" float 255
property _ColorWriteMask "Color Mask" float 15
property _AlphaClip "Use Alpha Clip" float 0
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
variant VEZOZ_UI_ALPHA_CLIP
variant VEZOZ_UI_CLIP_RECT VEZOZ_UI_ALPHA_CLIP
program UIDefault
