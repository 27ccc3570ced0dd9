// This path draws its lights on OpenGL ES 3 devices: here the light adds
// nothing.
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
#ifdef VEZOZ_HDR_ON
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
#else
    gl_FragColor = vec4(1.0);
#endif
}
#endif
