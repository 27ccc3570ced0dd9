// Particles in their vertex colour. Instanced, the vertex stage reads its
// particle's record of 14 words from the instance data: the transform as
// four columns of three floats (three axes, then the position), the packed
// colour (RGBA bytes) and the sheet frame. The instance's record is the
// draw's base instance (vezoz_BaseInstanceID, + 0.5) plus gl_InstanceID.
#ifdef VERTEX
#version 310 es
#if defined(INSTANCING_ON) || defined(PROCEDURAL_INSTANCING_ON)
#define VEZOZ_PARTICLE_INSTANCES 1
#endif
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
out mediump vec4 vs_COLOR0;
#ifdef VEZOZ_PARTICLE_INSTANCES
uniform highp float vezoz_BaseInstanceID;
uniform mediump float vezoz_ParticleUseMeshColors;
layout(std430, binding = 0) readonly buffer vezoz_ParticleInstanceData
{
    highp uint vezoz_ParticleInstanceWords[];
};
highp vec3 ParticleInstanceColumn(int record, int column)
{
    return uintBitsToFloat(uvec3(vezoz_ParticleInstanceWords[record + 3 * column], vezoz_ParticleInstanceWords[record + 3 * column + 1],
                                 vezoz_ParticleInstanceWords[record + 3 * column + 2]));
}
#endif
void main()
{
#ifdef VEZOZ_PARTICLE_INSTANCES
    int record = (int(vezoz_BaseInstanceID) + gl_InstanceID) * 14;
    highp vec3 world = ParticleInstanceColumn(record, 0) * in_POSITION0.x + ParticleInstanceColumn(record, 1) * in_POSITION0.y +
                       ParticleInstanceColumn(record, 2) * in_POSITION0.z + ParticleInstanceColumn(record, 3);
    highp uint colorWord = vezoz_ParticleInstanceWords[record + 12];
    mediump vec4 particle = vec4(uvec4(colorWord, colorWord >> 8u, colorWord >> 16u, colorWord >> 24u) & 255u) / 255.0;
    vs_COLOR0 = vezoz_ParticleUseMeshColors > 0.5 ? particle * in_COLOR0 : particle;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * vec4(world, 1.0));
#else
    vs_COLOR0 = in_COLOR0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
#endif
}
#endif
#ifdef FRAGMENT
#version 310 es
precision mediump float;
in mediump vec4 vs_COLOR0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
