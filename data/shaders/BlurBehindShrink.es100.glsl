// The blur behind the panels, pass 1: a quarter of the size in each
// direction, four bilinear taps a texel (_BlurParameter) from the centre.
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
uniform lowp sampler2D _MainTex;
uniform highp vec4 _BlurParameter;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec2 uv = vs_TEXCOORD0;
    gl_FragColor = 0.25 * (texture2D(_MainTex, uv + _BlurParameter.xy) + texture2D(_MainTex, uv + _BlurParameter.zw) +
                           texture2D(_MainTex, uv + _BlurParameter.xw) + texture2D(_MainTex, uv + _BlurParameter.zy));
}
#endif
