// The three passes of the blur behind the panels, one variant each: the
// blur (four taps along the offset pair _BlurParameter .xy and .zw, and the
// same pair at a third of its length), the shrink by four (four bilinear
// taps a texel from the centre) and the crop (the sub-rectangle
// _BlurParameter, x, y, width, height in texture coordinates).
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _BlurParameter;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec2 uv = vs_TEXCOORD0;
#if defined(BLUR_BEHIND_CROP)
    SV_Target0 = texture(_MainTex, _BlurParameter.xy + uv * _BlurParameter.zw);
#elif defined(BLUR_BEHIND_SHRINK)
    SV_Target0 = 0.25 * (texture(_MainTex, uv + _BlurParameter.xy) + texture(_MainTex, uv + _BlurParameter.zw) +
                         texture(_MainTex, uv + _BlurParameter.xw) + texture(_MainTex, uv + _BlurParameter.zy));
#else
    SV_Target0 = 0.25 * (texture(_MainTex, uv + _BlurParameter.xy) + texture(_MainTex, uv + _BlurParameter.zw) +
                         texture(_MainTex, uv + _BlurParameter.xy / 3.0) + texture(_MainTex, uv + _BlurParameter.zw / 3.0));
#endif
}
#endif
