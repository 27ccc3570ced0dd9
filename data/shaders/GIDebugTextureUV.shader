# The GI debug view's texture overlay: a realtime GI texture drawn into a
# screen rectangle, decoded for its output format and exposure.
shader "Hidden/GIDebug/TextureUV"
resource extra
property _MainTex "Texture" texture 2D white
property _StaticUV1 "Static UV1" float 0
property _Decode_HDR "Decode HDR" vector -1 1 0 0
property _ConvertToLinearSpace "Convert To Linear Space" float 0
property _Exposure "Exposure" float 0
subshader
pass
ztest always
zwrite off
cull off
program GIDebugTextureUV
