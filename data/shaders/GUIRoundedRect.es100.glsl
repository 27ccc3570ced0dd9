// GUI rectangles with rounded corners and borders: _Rect (x, y, width,
// height) in GUI points, _CornerRadiuses (top left, top right, bottom right,
// bottom left), _BorderWidths (left, top, right, bottom; the full width and
// height fill the rectangle). Edges are smoothed over one pixel.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp mat4 vezoz_GUIClipTextureMatrix;
uniform highp vec4 _MainTex_ST;
attribute highp vec4 in_POSITION0;
attribute mediump vec4 in_COLOR0;
attribute highp vec2 in_TEXCOORD0;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
varying highp vec2 vs_TEXCOORD1;
varying highp vec2 vs_TEXCOORD2;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = (vezoz_GUIClipTextureMatrix * world).xy;
    vs_TEXCOORD2 = in_POSITION0.xy;
    gl_Position = vezoz_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GUIClipTexture;
uniform mediump float _ManualTex2SRGB;
uniform highp vec4 _Rect;
uniform highp vec4 _CornerRadiuses;
uniform highp vec4 _BorderWidths;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
varying highp vec2 vs_TEXCOORD1;
varying highp vec2 vs_TEXCOORD2;
mediump vec3 LinearToGamma(mediump vec3 c)
{
    return max(1.055 * pow(max(c, vec3(0.0)), vec3(0.416666667)) - 0.055, vec3(0.0));
}
// Distance outside a rectangle of half size h round the origin whose corners
// are rounded by r (negative inside).
highp float RoundedBox(highp vec2 p, highp vec2 h, highp float r)
{
    highp vec2 q = abs(p) - h + vec2(r);
    return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}
void main()
{
    highp vec2 centre = _Rect.xy + _Rect.zw * 0.5;
    highp vec2 p = vs_TEXCOORD2 - centre;
    // The corner of the quadrant p lies in (GUI y runs down).
    highp float radius = p.x < 0.0 ? (p.y < 0.0 ? _CornerRadiuses.x : _CornerRadiuses.w)
                                   : (p.y < 0.0 ? _CornerRadiuses.y : _CornerRadiuses.z);
    highp vec2 halfSize = _Rect.zw * 0.5;
    highp float outer = RoundedBox(p, halfSize, radius);
    highp float coverage = clamp(0.5 - outer, 0.0, 1.0);
    bool filled = _BorderWidths.x >= _Rect.z && _BorderWidths.y >= _Rect.w;
    if (!filled)
    {
        highp vec2 innerMin = _Rect.xy + _BorderWidths.xy;
        highp vec2 innerMax = _Rect.xy + _Rect.zw - _BorderWidths.zw;
        highp vec2 innerHalf = max((innerMax - innerMin) * 0.5, vec2(0.0));
        highp vec2 innerP = vs_TEXCOORD2 - (innerMin + innerMax) * 0.5;
        highp float innerRadius = max(radius - max(max(_BorderWidths.x, _BorderWidths.y), max(_BorderWidths.z, _BorderWidths.w)), 0.0);
        highp float inner = RoundedBox(innerP, innerHalf, innerRadius);
        coverage *= clamp(0.5 + inner, 0.0, 1.0);
    }
    mediump vec4 texel = texture2D(_MainTex, vs_TEXCOORD0);
    if (_ManualTex2SRGB > 0.5)
        texel.rgb = LinearToGamma(texel.rgb);
    mediump vec4 color = texel * vs_COLOR0;
    color.a *= coverage * texture2D(_GUIClipTexture, vs_TEXCOORD1).a;
    gl_FragColor = color;
}
#endif
