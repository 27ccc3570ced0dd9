// Sprites: texture times the renderer's vertex colour and _Color, written
// with premultiplied alpha. PIXELSNAP_ON puts each vertex on a pixel centre.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 _Color;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0 * _Color;
    vs_TEXCOORD0 = in_TEXCOORD0;
    highp vec4 position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
#ifdef PIXELSNAP_ON
    highp vec2 halfScreen = _ScreenParams.xy * 0.5;
    position.xy = floor(position.xy / position.w * halfScreen + 0.5) / halfScreen * position.w;
#endif
    gl_Position = position;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump vec4 color = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0;
    color.rgb *= color.a;
    SV_Target0 = color;
}
#endif
