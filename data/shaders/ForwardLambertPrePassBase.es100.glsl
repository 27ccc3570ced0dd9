// The legacy deferred base pass of the diffuse shader: the world normal
// packed into 0 .. 1 and no specular power.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_NORMAL0;
varying highp vec3 vs_NORMAL0;
void main()
{
    vs_NORMAL0 = (vezoz_ObjectToWorld * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
varying highp vec3 vs_NORMAL0;
void main()
{
    gl_FragColor = vec4(normalize(vs_NORMAL0) * 0.5 + 0.5, 0.0);
}
#endif
