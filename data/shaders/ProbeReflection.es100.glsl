// The probe's colour along the reflected view ray, decoded by its scale.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_NORMAL0;
varying highp vec3 vs_NORMAL0;
varying highp vec3 vs_POSITION0;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
    vs_NORMAL0 = (vezoz_ObjectToWorld * vec4(in_NORMAL0, 0.0)).xyz;
    vs_POSITION0 = world.xyz;
    gl_Position = vezoz_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform highp vec4 _WorldSpaceCameraPos;
uniform mediump samplerCube vezoz_SpecCube0;
uniform mediump vec4 vezoz_SpecCube0_HDR;
varying highp vec3 vs_NORMAL0;
varying highp vec3 vs_POSITION0;
void main()
{
    highp vec3 ray = reflect(normalize(vs_POSITION0 - _WorldSpaceCameraPos.xyz), normalize(vs_NORMAL0));
    gl_FragColor = vec4(textureCube(vezoz_SpecCube0, ray).rgb * vezoz_SpecCube0_HDR.x, 1.0);
}
#endif
