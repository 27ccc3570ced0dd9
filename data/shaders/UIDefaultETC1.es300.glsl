// UI graphics on ETC1 textures: colour from _MainTex, alpha from the red of
// _AlphaTex, plus _TextureSampleAdd, times the vertex colour and _Color. VEZOZ_UI_CLIP_RECT hides what lies outside _ClipRect (in the
// canvas's own space); VEZOZ_UI_ALPHA_CLIP drops fully transparent texels so
// that stencil masks keep their shape.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform mediump vec4 _Color;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out highp vec4 vs_TEXCOORD1;
void main()
{
    vs_COLOR0 = in_COLOR0 * _Color;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = in_POSITION0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AlphaTex;
uniform mediump vec4 _TextureSampleAdd;
uniform highp vec4 _ClipRect;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp vec4 vs_TEXCOORD1;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    texel.a = texture(_AlphaTex, vs_TEXCOORD0).r;
    mediump vec4 color = (texel + _TextureSampleAdd) * vs_COLOR0;
#ifdef VEZOZ_UI_CLIP_RECT
    highp vec2 inside = step(_ClipRect.xy, vs_TEXCOORD1.xy) * step(vs_TEXCOORD1.xy, _ClipRect.zw);
    color.a *= inside.x * inside.y;
#endif
#ifdef VEZOZ_UI_ALPHA_CLIP
    if (color.a < 0.001)
        discard;
#endif
    SV_Target0 = color;
}
#endif
