# The sprite renderers' material: texture times vertex colour and _Color,
# premultiplied, blended over what lies behind.
shader "Vezoz/Sprite"
resource extra
property _MainTex "Sprite Texture" texture 2D white perrendererdata
property _Color "Tint" color 1 1 1 1
property PixelSnap "Pixel snap" float 0
subshader
tag Queue Transparent
tag IgnoreProjector True
tag RenderType Transparent
tag PreviewType Plane
tag CanUseSpriteAtlas True
pass
cull off
zwrite off
blend one oneminussrcalpha
variant
variant PIXELSNAP_ON
program Sprite
