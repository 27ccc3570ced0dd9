# The legacy deferred lighting material: one light over the normals buffer
# into the light buffer, multiplied into its exp2(-light) encoding in LDR
# (pass 0) or added in HDR (pass 1). The loop sets the depth, cull and
# stencil states.
shader "Hidden/Internal-PrePassLighting"
resource extra
subshader
pass
zwrite off
blend dstcolor zero
variant DIRECTIONAL
variant POINT
variant SPOT
variant DIRECTIONAL_COOKIE
variant POINT_COOKIE
variant DIRECTIONAL SHADOWS_SCREEN
variant POINT SHADOWS_CUBE
variant SPOT SHADOWS_DEPTH
variant DIRECTIONAL_COOKIE SHADOWS_SCREEN
variant POINT_COOKIE SHADOWS_CUBE
program PrePassLight
pass
zwrite off
blend one one
variant DIRECTIONAL VEZOZ_HDR_ON
variant POINT VEZOZ_HDR_ON
variant SPOT VEZOZ_HDR_ON
variant DIRECTIONAL_COOKIE VEZOZ_HDR_ON
variant POINT_COOKIE VEZOZ_HDR_ON
variant DIRECTIONAL SHADOWS_SCREEN VEZOZ_HDR_ON
variant POINT SHADOWS_CUBE VEZOZ_HDR_ON
variant SPOT SHADOWS_DEPTH VEZOZ_HDR_ON
variant DIRECTIONAL_COOKIE SHADOWS_SCREEN VEZOZ_HDR_ON
variant POINT_COOKIE SHADOWS_CUBE VEZOZ_HDR_ON
program PrePassLight
