# The deferred shading material: pass 0 adds one light over the G-buffer (the
# loop sets its blend factors as global values and its depth, cull and
# stencil states), pass 1 decodes the LDR light buffer into the camera's
# target where objects were drawn.
shader "Hidden/Internal-DeferredShading"
resource extra
subshader
pass
zwrite off
blend [_SrcBlend] [_DstBlend]
variant DIRECTIONAL
variant POINT
variant SPOT
variant DIRECTIONAL_COOKIE
variant POINT_COOKIE
variant DIRECTIONAL VEZOZ_HDR_ON
variant POINT VEZOZ_HDR_ON
variant SPOT VEZOZ_HDR_ON
variant DIRECTIONAL_COOKIE VEZOZ_HDR_ON
variant POINT_COOKIE VEZOZ_HDR_ON
variant DIRECTIONAL SHADOWS_SCREEN
variant POINT SHADOWS_CUBE
variant SPOT SHADOWS_DEPTH
variant DIRECTIONAL_COOKIE SHADOWS_SCREEN
variant POINT_COOKIE SHADOWS_CUBE
variant DIRECTIONAL SHADOWS_SCREEN VEZOZ_HDR_ON
variant POINT SHADOWS_CUBE VEZOZ_HDR_ON
variant SPOT SHADOWS_DEPTH VEZOZ_HDR_ON
variant DIRECTIONAL_COOKIE SHADOWS_SCREEN VEZOZ_HDR_ON
variant POINT_COOKIE SHADOWS_CUBE VEZOZ_HDR_ON
program DeferredShadingLight
pass
zwrite off
ztest always
cull off
stencil ref [_StencilNonBackground] readmask [_StencilNonBackground] comp equal
program DeferredShadingFinal
