// The error shader: what is drawn with it shows plainly, in magenta.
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
void main()
{
    gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
