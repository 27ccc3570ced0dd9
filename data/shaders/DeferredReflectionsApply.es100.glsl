// OpenGL ES 2 has no deferred shading: nothing is reflected.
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
    gl_FragColor = vec4(0.0);
#else
    gl_FragColor = vec4(1.0);
#endif
}
#endif
