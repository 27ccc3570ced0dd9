// A realtime GI texture in a screen rectangle: HDR-decoded (a positive
// multiplier means RGBM-style alpha scaling), optionally brought from linear
// to gamma for display, and scaled by 2^exposure.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
uniform highp float _Exposure;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec4 texel = texture2D(_MainTex, vs_TEXCOORD0);
    highp vec3 colour = _Decode_HDR.x > 0.0 ? _Decode_HDR.x * pow(texel.a, _Decode_HDR.y) * texel.rgb : texel.rgb;
    if (_ConvertToLinearSpace > 0.5)
        colour = pow(max(colour, vec3(0.0)), vec3(0.45454547));
    gl_FragColor = vec4(colour * exp2(_Exposure), 1.0);
}
#endif
