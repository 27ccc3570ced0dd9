# A mirror: each pixel shows what the object's first reflection probe sees
# along the view ray reflected off the surface.
shader "Vezoz/Probe Reflection"
resource extra
subshader
lod 100
tag RenderType Opaque
pass
name "FORWARD"
tag LightMode ForwardBase
program ProbeReflection
