# Text of the text meshes and the immediate-mode GUI: _Color over the glyph
# texture's coverage.
shader "GUI/Text Shader"
resource builtin 10101 "Font.shader"
property _MainTex "Font Texture" texture 2D white
property _Color "Text Color" color 1 1 1 1
subshader
tag Queue Transparent
tag IgnoreProjector True
tag RenderType Transparent
tag PreviewType Plane
pass
cull off
zwrite off
ztest lequal
blend srcalpha oneminussrcalpha
program Font
