// The blur behind the panels, pass 0: four taps along the offset pair
// _BlurParameter (.xy and .zw) and the same pair at a third of its length.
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
    SV_Target0 = 0.25 * (texture(_MainTex, uv + _BlurParameter.xy) + texture(_MainTex, uv + _BlurParameter.zw) +
                         texture(_MainTex, uv + _BlurParameter.xy / 3.0) + texture(_MainTex, uv + _BlurParameter.zw / 3.0));
}
#endif
