// One flat colour.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
void main()
{
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump vec4 _Color;
void main()
{
    gl_FragColor = _Color;
}
#endif
