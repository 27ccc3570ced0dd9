# Motion vectors in viewport units (this frame's position minus last
# frame's): pass 0 draws a moving object with its previous world matrix,
# passes 1 and 2 the camera's motion of every pixel from the depth texture
# (against the camera's depth and against the motion texture's own).
shader "Hidden/Internal-MotionVectors"
resource extra
subshader
pass
name "MOTIONVECTORS"
tag LightMode MotionVectors
ztest lequal
zwrite off
program MotionVectorsObject
pass
ztest always
zwrite off
cull off
program MotionVectorsCamera
pass
ztest always
zwrite off
cull off
program MotionVectorsCamera
