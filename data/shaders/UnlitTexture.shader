# Textured quads and meshes, opaque, unaffected by lights.
shader "Vezoz/Unlit Texture"
resource extra
property _MainTex "Base (RGB)" texture 2D white
subshader
lod 100
tag RenderType Opaque
pass
program UnlitTexture
