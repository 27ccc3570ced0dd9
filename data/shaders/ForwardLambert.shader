# Diffuse lighting by the forward loop's per-pixel lights: the main light in
# the base pass, each further light added by one additive pass. With
# LIGHTPROBE_SH the object's light probes add their light in the base pass
# (and, deferred, as the G-buffer's emission).
shader "Vezoz/Forward Lambert"
resource extra
property _Color "Color" color 1 1 1 1
property _SpecColor "Specular" color 0 0 0 1
subshader
lod 200
tag RenderType Opaque
pass
name "FORWARD"
tag LightMode ForwardBase
variant
variant SHADOWS_SCREEN
variant LIGHTPROBE_SH
variant SHADOWS_SCREEN LIGHTPROBE_SH
program ForwardLambertBase
pass
name "FORWARD_DELTA"
tag LightMode ForwardAdd
zwrite off
ztest lequal
blend one one
variant
variant SHADOWS_DEPTH
variant SHADOWS_CUBE
variant SPOT
variant SPOT SHADOWS_DEPTH
program ForwardLambertAdd
pass
name "SHADOWCASTER"
tag LightMode ShadowCaster
program ShadowCaster
pass
name "PREPASS"
tag LightMode PrePassBase
program ForwardLambertPrePassBase
pass
name "PREPASS"
tag LightMode PrePassFinal
zwrite off
ztest lequal
variant
variant VEZOZ_HDR_ON
program ForwardLambertPrePassFinal
# Last: devices without deferred shading leave it out.
pass
name "DEFERRED"
tag LightMode Deferred
variant
variant VEZOZ_HDR_ON
variant LIGHTPROBE_SH
variant VEZOZ_HDR_ON LIGHTPROBE_SH
program ForwardLambertGBuffer
