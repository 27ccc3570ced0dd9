// The right (-x) face of the six-sided sky.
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
precision mediump float;
uniform lowp sampler2D _RightTex;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_RightTex, vs_TEXCOORD0);
}
#endif
