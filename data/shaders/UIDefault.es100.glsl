// UI graphics: texture plus _TextureSampleAdd, times the vertex colour and
// _Color. VEZOZ_UI_CLIP_RECT hides what lies outside _ClipRect (in the
// canvas's own space); VEZOZ_UI_ALPHA_CLIP drops fully transparent texels so
// that stencil masks keep their shape.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform mediump vec4 _Color;
uniform highp vec4 _MainTex_ST;
attribute highp vec4 in_POSITION0;
attribute mediump vec4 in_COLOR0;
attribute highp vec2 in_TEXCOORD0;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
varying highp vec4 vs_TEXCOORD1;
void main()
{
    vs_COLOR0 = in_COLOR0 * _Color;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = in_POSITION0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _TextureSampleAdd;
uniform highp vec4 _ClipRect;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
varying highp vec4 vs_TEXCOORD1;
void main()
{
    mediump vec4 color = (texture2D(_MainTex, vs_TEXCOORD0) + _TextureSampleAdd) * vs_COLOR0;
#ifdef VEZOZ_UI_CLIP_RECT
    highp vec2 inside = step(_ClipRect.xy, vs_TEXCOORD1.xy) * step(vs_TEXCOORD1.xy, _ClipRect.zw);
    color.a *= inside.x * inside.y;
#endif
#ifdef VEZOZ_UI_ALPHA_CLIP
    if (color.a < 0.001)
        discard;
#endif
    gl_FragColor = color;
}
#endif
