// GUI text inside the current GUI clip: vertex colour times _Color, the
// glyph texture's alpha as coverage.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp mat4 vezoz_GUIClipTextureMatrix;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out highp vec2 vs_TEXCOORD1;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = (vezoz_GUIClipTextureMatrix * world).xy;
    gl_Position = vezoz_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GUIClipTexture;
uniform mediump vec4 _Color;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp vec2 vs_TEXCOORD1;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump vec4 color = vs_COLOR0 * _Color;
    color.a *= texture(_MainTex, vs_TEXCOORD0).a * texture(_GUIClipTexture, vs_TEXCOORD1).a;
    SV_Target0 = color;
}
#endif
