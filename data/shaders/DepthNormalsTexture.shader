# The camera's depth and normals texture, drawn as a replacement by
# "RenderType": the view-space normal packed in .xy, the 0..1 linear depth in
# .zw as two 8-bit halves.
shader "Hidden/Internal-DepthNormalsTexture"
resource extra
subshader
tag RenderType Opaque
pass
program DepthNormals
