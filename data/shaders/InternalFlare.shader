# Lens flares: the flare texture times the vertex colour, added.
shader "Hidden/Internal-Flare"
resource extra
property _FlareTexture "Flare" texture 2D black
subshader
tag Queue Transparent
pass
cull off
zwrite off
ztest always
blend one one
program InternalFlare
