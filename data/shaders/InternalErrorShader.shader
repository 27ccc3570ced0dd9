# What a shader that cannot draw falls back to: plain magenta.
shader "Hidden/InternalErrorShader"
resource builtin 17 "Internal-ErrorShader.shader"
subshader
tag RenderType Opaque
pass
program ErrorShader
