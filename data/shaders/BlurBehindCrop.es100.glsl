// The blur behind the panels, pass 2: the sub-rectangle _BlurParameter
// (x, y, width, height in texture coordinates) of the source.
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
    gl_FragColor = texture2D(_MainTex, _BlurParameter.xy + uv * _BlurParameter.zw);
}
#endif
