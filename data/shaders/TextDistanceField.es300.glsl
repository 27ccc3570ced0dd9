// Distance-field text. The atlas alpha a gives the signed distance
// (a - 0.5) * 2 * _DistanceSpread in atlas pixels; the second texture
// coordinate's y is the glyph's screen pixels per atlas pixel, which sets the
// width of the anti-aliased edge. Premultiplied output.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform mediump vec4 _FaceTint;
uniform highp float _VertexShiftX;
uniform highp float _VertexShiftY;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
in highp vec2 in_TEXCOORD1;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out highp float vs_SCALE;
out highp vec4 vs_POSITION;
void main()
{
    highp vec4 position = in_POSITION0 + vec4(_VertexShiftX, _VertexShiftY, 0.0, 0.0);
    vs_COLOR0 = in_COLOR0 * _FaceTint;
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_SCALE = max(abs(in_TEXCOORD1.y), 0.0001);
    vs_POSITION = position;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * position);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _OutlineTint;
uniform mediump vec4 _UnderlayTint;
uniform highp float _DistanceSpread;
uniform highp float _FaceDilation;
uniform highp float _OutlineWidth;
uniform highp float _OutlineSoftness;
uniform highp float _ScaleRatioA;
uniform highp float _ScaleRatioC;
uniform highp float _UnderlayShiftX;
uniform highp float _UnderlayShiftY;
uniform highp float _UnderlayDilation;
uniform highp float _UnderlaySoftness;
uniform highp float _AtlasWidth;
uniform highp float _AtlasHeight;
uniform highp vec4 _ClipRect;
uniform highp float _MaskSoftnessX;
uniform highp float _MaskSoftnessY;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp float vs_SCALE;
in highp vec4 vs_POSITION;
layout(location = 0) out mediump vec4 SV_Target0;
highp float Coverage(highp float distance, highp float edge, highp float softness)
{
    return clamp((distance - edge) * vs_SCALE / (1.0 + softness * vs_SCALE) + 0.5, 0.0, 1.0);
}
void main()
{
    highp float spread = max(_DistanceSpread, 0.0001);
    highp float distance = (texture(_MainTex, vs_TEXCOORD0).a - 0.5) * 2.0 * spread;
    highp float dilate = _FaceDilation * _ScaleRatioA * spread;
    highp float outline = _OutlineWidth * _ScaleRatioA * spread;
    highp float softness = _OutlineSoftness * _ScaleRatioA * spread;
    highp float face = Coverage(distance + dilate, 0.5 * outline, softness);
    highp float whole = Coverage(distance + dilate, -0.5 * outline, softness);
    mediump vec4 faceColor = vec4(vs_COLOR0.rgb * vs_COLOR0.a, vs_COLOR0.a);
    // The text's own alpha fades its outline and shadow with its face: a
    // text faded out leaves no ghost of its outline behind.
    mediump vec4 outlineColor = vec4(_OutlineTint.rgb * _OutlineTint.a, _OutlineTint.a) * vs_COLOR0.a;
    mediump vec4 color = mix(outlineColor, faceColor, face) * whole;
#ifdef VEZOZ_SDF_UNDERLAY
    highp vec2 shift = vec2(_UnderlayShiftX / max(_AtlasWidth, 1.0), _UnderlayShiftY / max(_AtlasHeight, 1.0)) * spread * _ScaleRatioC;
    highp float shadowDistance = (texture(_MainTex, vs_TEXCOORD0 - shift).a - 0.5) * 2.0 * spread;
    highp float shadow = Coverage(shadowDistance + _UnderlayDilation * _ScaleRatioC * spread, 0.0, _UnderlaySoftness * _ScaleRatioC * spread);
    color += vec4(_UnderlayTint.rgb * _UnderlayTint.a, _UnderlayTint.a) * vs_COLOR0.a * shadow * (1.0 - color.a);
#endif
#ifdef VEZOZ_SDF_MASK_SOFT
    highp vec2 softnessXY = max(vec2(_MaskSoftnessX, _MaskSoftnessY), vec2(0.0001));
    highp vec2 inside = clamp((vs_POSITION.xy - _ClipRect.xy) / softnessXY, 0.0, 1.0) * clamp((_ClipRect.zw - vs_POSITION.xy) / softnessXY, 0.0, 1.0);
    color *= inside.x * inside.y;
#endif
#ifdef VEZOZ_UI_CLIP_RECT
    // A rect mask's hard edge (the canvas turns it on for a clipped batch):
    // the part of a text that a scrolled list moves out of its viewport is hidden.
    highp vec2 within = step(_ClipRect.xy, vs_POSITION.xy) * step(vs_POSITION.xy, _ClipRect.zw);
    color *= within.x * within.y;
#endif
    SV_Target0 = color;
}
#endif
