// Immediate-mode GUI textures: texture times vertex colour; in linear colour
// space (_ManualTex2SRGB 1) the texels are turned to gamma first.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform mediump float _ManualTex2SRGB;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
mediump vec3 LinearToGamma(mediump vec3 c)
{
    return max(1.055 * pow(max(c, vec3(0.0)), vec3(0.416666667)) - 0.055, vec3(0.0));
}
void main()
{
    mediump vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    if (_ManualTex2SRGB > 0.5)
        texel.rgb = LinearToGamma(texel.rgb);
    SV_Target0 = texel * vs_COLOR0;
}
#endif
