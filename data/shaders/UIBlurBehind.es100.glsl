// A panel's cover: texture plus _TextureSampleAdd, times the vertex colour
// and _Color. With BLUR_BEHIND_ON, inside _BlurBehindRect the blurred copy
// lies under the cover's colour, which covers it by the colour's alpha; the
// result keeps the texture's own shape. VEZOZ_UI_CLIP_RECT hides what lies
// outside _ClipRect (in the canvas's own space).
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
#ifdef BLUR_BEHIND_ON
uniform lowp sampler2D _BlurBehindTex;
uniform highp vec4 _BlurBehindRect;
uniform highp vec4 _ScreenParams;
#endif
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
varying highp vec4 vs_TEXCOORD1;
void main()
{
    mediump vec4 shape = texture2D(_MainTex, vs_TEXCOORD0) + _TextureSampleAdd;
    mediump vec4 color = shape * vs_COLOR0;
#ifdef BLUR_BEHIND_ON
    highp vec2 screen = gl_FragCoord.xy / max(_ScreenParams.xy, vec2(1.0));
    highp vec2 at = (screen - _BlurBehindRect.xy) / max(_BlurBehindRect.zw, vec2(1e-6));
    if (all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0))))
    {
        mediump vec3 behind = texture2D(_BlurBehindTex, at).rgb;
        color = vec4(mix(behind, color.rgb, vs_COLOR0.a), shape.a);
    }
#endif
#ifdef VEZOZ_UI_CLIP_RECT
    highp vec2 inside = step(_ClipRect.xy, vs_TEXCOORD1.xy) * step(vs_TEXCOORD1.xy, _ClipRect.zw);
    color.a *= inside.x * inside.y;
#endif
    gl_FragColor = color;
}
#endif
