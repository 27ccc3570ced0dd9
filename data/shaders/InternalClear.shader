# The clear-by-drawing path: pass n clears the buffers of clear flags n
# (bit 0 colour, 1 depth, 2 stencil) with the quad's vertex colour, its depth
# and stencil 0.
shader "Hidden/InternalClear"
resource builtin 68 "Internal-Clear.shader"
subshader
tag RenderType Opaque
pass
name "CLEAR0"
ztest always
zwrite off
cull off
colormask 0
program VertexColor
pass
name "CLEAR1"
ztest always
zwrite off
cull off
colormask rgba
program VertexColor
pass
name "CLEAR2"
ztest always
zwrite on
cull off
colormask 0
program VertexColor
pass
name "CLEAR3"
ztest always
zwrite on
cull off
colormask rgba
program VertexColor
pass
name "CLEAR4"
ztest always
zwrite off
cull off
colormask 0
stencil ref 0 comp always pass replace fail replace zfail replace
program VertexColor
pass
name "CLEAR5"
ztest always
zwrite off
cull off
colormask rgba
stencil ref 0 comp always pass replace fail replace zfail replace
program VertexColor
pass
name "CLEAR6"
ztest always
zwrite on
cull off
colormask 0
stencil ref 0 comp always pass replace fail replace zfail replace
program VertexColor
pass
name "CLEAR7"
ztest always
zwrite on
cull off
colormask rgba
stencil ref 0 comp always pass replace fail replace zfail replace
program VertexColor
