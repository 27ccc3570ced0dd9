# The default material's shader: albedo colour times albedo texture, opaque.
shader "Standard"
resource extra
property _Color "Color" color 1 1 1 1
property _MainTex "Albedo" texture 2D white
property _Cutoff "Alpha Cutoff" range 0.5 0 1
property _Glossiness "Smoothness" range 0.5 0 1
property _Metallic "Metallic" range 0 0 1
property _EmissionColor "Emission Color" color 0 0 0 1
subshader
lod 300
tag RenderType Opaque
pass
name "FORWARD"
tag LightMode ForwardBase
program Standard
pass
name "SHADOWCASTER"
tag LightMode ShadowCaster
program ShadowCaster
pass
name "META"
tag LightMode Meta
cull off
program StandardMeta
