// OpenGL ES 2 draws into one target at a time: only the albedo is written.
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
    gl_FragColor = vec4(_Color.rgb, 1.0);
}
#endif
