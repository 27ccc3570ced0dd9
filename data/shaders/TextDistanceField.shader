# Text drawn from a signed-distance-field atlas: the atlas's alpha is the
# distance to the glyph's edge (0.5 on it, spread over _DistanceSpread atlas
# pixels), widened by dilation and weight, with an outline and an optional
# underlay shadow; stencil and colour-mask settings come from the same
# properties as the canvas's default material, so masks work alike. The
# property names are those of TextDistanceFieldNames.inc.
shader "Text/Distance Field"
resource extra
property _MainTex "Atlas" texture 2D white
property _FaceTexture "Face Texture" texture 2D white
property _FaceTint "Face Color" color 1 1 1 1
property _FaceDilation "Face Dilation" range 0 -1 1
property _FaceSoftness "Face Softness" range 0 0 1
property _OutlineTexture "Outline Texture" texture 2D white
property _OutlineTint "Outline Color" color 0 0 0 1
property _OutlineWidth "Outline Width" range 0 0 1
property _OutlineSoftness "Outline Softness" range 0 0 1
property _UnderlayTint "Underlay Color" color 0 0 0 0.5
property _UnderlayShiftX "Underlay Offset X" range 0 -1 1
property _UnderlayShiftY "Underlay Offset Y" range 0 -1 1
property _UnderlayDilation "Underlay Dilation" range 0 -1 1
property _UnderlaySoftness "Underlay Softness" range 0 0 1
property _RegularWeight "Regular Weight" float 0
property _BoldWeight "Bold Weight" float 0.5
property _DistanceSpread "Distance Spread" float 5
property _ScaleX "Scale X" float 1
property _ScaleY "Scale Y" float 1
property _PerspectiveFilter "Perspective Filter" range 0.875 0 1
property _AtlasWidth "Atlas Width" float 512
property _AtlasHeight "Atlas Height" float 512
property _BevelAmount "Bevel" range 0 0 1
property _LightAngle "Light Angle" range 3.1416 0 6.2832
property _GlowTint "Glow Color" color 0 1 0 0.5
property _GlowShift "Glow Offset" range 0 -1 1
property _GlowReach "Glow Outer" range 0.05 0 1
property _GlowInner "Glow Inner" range 0.05 0 1
property _EnvironmentMap "Reflection Map" texture cube black
property _EnvironmentRotation "Reflection Rotation" vector 0 0 0 0
property _VertexShiftX "Vertex Offset X" float 0
property _VertexShiftY "Vertex Offset Y" float 0
property _ClipRect "Clip Rect" vector -32767 -32767 32767 32767
property _MaskSoftnessX "Mask Softness X" float 0
property _MaskSoftnessY "Mask Softness Y" float 0
property _MaskTexture "Mask Texture" texture 2D white
property _EdgeSharpness "Sharpness" range 0 -1 1
property _ScaleRatioA "Scale Ratio A" float 1
property _ScaleRatioB "Scale Ratio B" float 1
property _ScaleRatioC "Scale Ratio C" float 1
property _StencilCompare "Stencil Comparison" float 8
property _StencilRef "Stencil ID" float 0
property _StencilPass "Stencil Operation" float 0
property _StencilWriteMask "Stencil Write Mask" float 255
property _StencilReadMask "Stencil Read Mask" float 255
property _ColorWriteMask "Color Mask" float 15
property _DepthTest "Depth Test" float 4
subshader
tag Queue Transparent
tag IgnoreProjector True
tag RenderType Transparent
pass
cull off
zwrite off
ztest [_DepthTest]
blend one oneminussrcalpha
colormask [_ColorWriteMask]
stencil ref [_StencilRef] comp [_StencilCompare] pass [_StencilPass] readmask [_StencilReadMask] writemask [_StencilWriteMask]
variant
variant VEZOZ_SDF_UNDERLAY
variant VEZOZ_SDF_MASK_SOFT
variant VEZOZ_SDF_UNDERLAY VEZOZ_SDF_MASK_SOFT
variant VEZOZ_UI_CLIP_RECT
variant VEZOZ_SDF_UNDERLAY VEZOZ_UI_CLIP_RECT
program TextDistanceField
