# A projector's blob shadow: darkens what it falls on towards the middle of
# its frustum, multiplied into the target.
shader "Hidden/Projector-BlobShadow"
resource extra
subshader
tag Queue Transparent
pass
cull off
zwrite off
ztest lequal
blend dstcolor zero
program ProjectorBlobShadow
