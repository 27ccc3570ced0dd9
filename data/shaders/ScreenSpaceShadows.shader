# The main directional light's cascades resolved into a screen-sized
# attenuation: each pixel's position from the camera depth texture, looked up
# in its cascade of the shadow map. One subshader per filter; the forced
# inverse projection ones serve explicit perspective projections, whose rays
# the pixel rebuilds from the inverse projection instead.
shader "Hidden/Internal-ScreenSpaceShadows"
resource extra
property _ShadowMapTexture "" texture 2D white hideininspector
subshader
tag ShadowmapFilter HardShadow
pass
ztest always
zwrite off
cull off
variant
variant SHADOWS_SPLIT_SPHERES
variant SHADOWS_SINGLE_CASCADE
variant SHADOWS_SPLIT_SPHERES SHADOWS_SINGLE_CASCADE
program ScreenSpaceShadows
subshader
tag ShadowmapFilter HardShadow_FORCE_INV_PROJECTION_IN_PS
pass
ztest always
zwrite off
cull off
variant FORCE_INV_PROJECTION_IN_PS
variant FORCE_INV_PROJECTION_IN_PS SHADOWS_SPLIT_SPHERES
variant FORCE_INV_PROJECTION_IN_PS SHADOWS_SINGLE_CASCADE
variant FORCE_INV_PROJECTION_IN_PS SHADOWS_SPLIT_SPHERES SHADOWS_SINGLE_CASCADE
program ScreenSpaceShadows
subshader
tag ShadowmapFilter PCF_SOFT
pass
ztest always
zwrite off
cull off
variant PCF_SOFT
variant PCF_SOFT SHADOWS_SPLIT_SPHERES
variant PCF_SOFT SHADOWS_SINGLE_CASCADE
variant PCF_SOFT SHADOWS_SPLIT_SPHERES SHADOWS_SINGLE_CASCADE
program ScreenSpaceShadows
subshader
tag ShadowmapFilter PCF_SOFT_FORCE_INV_PROJECTION_IN_PS
pass
ztest always
zwrite off
cull off
variant PCF_SOFT FORCE_INV_PROJECTION_IN_PS
variant PCF_SOFT FORCE_INV_PROJECTION_IN_PS SHADOWS_SPLIT_SPHERES
variant PCF_SOFT FORCE_INV_PROJECTION_IN_PS SHADOWS_SINGLE_CASCADE
variant PCF_SOFT FORCE_INV_PROJECTION_IN_PS SHADOWS_SPLIT_SPHERES SHADOWS_SINGLE_CASCADE
program ScreenSpaceShadows
