// Sprites: texture times the renderer's vertex colour and _Color, written
// with premultiplied alpha. PIXELSNAP_ON puts each vertex on a pixel centre.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 _Color;
attribute highp vec4 in_POSITION0;
attribute mediump vec4 in_COLOR0;
attribute highp vec2 in_TEXCOORD0;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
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
precision mediump float;
uniform lowp sampler2D _MainTex;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    mediump vec4 color = texture2D(_MainTex, vs_TEXCOORD0) * vs_COLOR0;
    color.rgb *= color.a;
    gl_FragColor = color;
}
#endif
