# Deferred reflections: pass 0 draws one probe (or the default reflection)
# over the G-buffer into the reflections buffer, pass 1 adds that buffer to
# the emission target. The loop sets the blend factors as global values and
# the depth, cull and stencil states.
shader "Hidden/Internal-DeferredReflections"
resource extra
subshader
pass
zwrite off
blend [_SrcBlend] [_DstBlend]
program DeferredReflections
pass
zwrite off
ztest always
cull off
blend [_SrcBlend] [_DstBlend]
variant
variant VEZOZ_HDR_ON
program DeferredReflectionsApply
