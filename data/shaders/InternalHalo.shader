# Halos around lights: the vertex colour with a radial falloff, added.
shader "Hidden/Internal-Halo"
resource extra
subshader
tag Queue Transparent
pass
cull off
zwrite off
ztest lequal
blend one one
program InternalHalo
