# The blur behind the game's panels: pass 0 averages four taps along an
# offset pair (_BlurParameter.xy and .zw, in texture coordinates, with the
# same pair at a third of the length), pass 1 shrinks by four in each
# direction (four bilinear taps a texel from the centre, _BlurParameter the
# source's texel size and its negation), pass 2 copies the sub-rectangle
# _BlurParameter (x, y, width, height in texture coordinates).
shader "Hidden/Blur Behind"
resource extra
property _MainTex "Texture" texture 2D white
property _BlurParameter "Parameter" vector 0 0 0 0
subshader
pass
name "Blur"
ztest always
zwrite off
cull off
variant BLUR_BEHIND_BLUR
program BlurBehind
pass
name "Shrink"
ztest always
zwrite off
cull off
variant BLUR_BEHIND_SHRINK
program BlurBehind
pass
name "Crop"
ztest always
zwrite off
cull off
variant BLUR_BEHIND_CROP
program BlurBehind
