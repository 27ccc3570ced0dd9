# A deferred camera's depth-normals texture made from its G-buffer: the
# normals target as the blit's source, the depth texture beside it.
shader "Hidden/Internal-CombineDepthNormals"
resource extra
property _MainTex "Normals" texture 2D white
subshader
pass
ztest always
zwrite off
cull off
program CombineDepthNormals
