# Particles in their vertex colour, mesh particles drawn instanced too: the
# instanced variants place each mesh copy by its particle's instance record
# and tint it with the particle's colour.
shader "Particles/Vertex Color"
resource extra
subshader
tag RenderType Opaque
tag PreviewType Plane
pass
cull off
variant
variant INSTANCING_ON
variant PROCEDURAL_INSTANCING_ON
program ParticleVertexColor
