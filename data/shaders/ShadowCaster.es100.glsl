// A shadow caster's depth, pushed away from the light by the light's bias:
// vezoz_LightShadowBias.x in depth, .z along the surface normal (more at
// grazing angles). Point lights draw into a colour cube map, which keeps the
// distance to the light over its range (plus the bias); the other maps have
// no colour and keep only the depth.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_WorldToObject;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 vezoz_LightShadowBias;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightPositionRange;
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_NORMAL0;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
    vs_TEXCOORD0 = world.xyz - _LightPositionRange.xyz;
    highp vec3 normal = (vec4(in_NORMAL0, 0.0) * vezoz_WorldToObject).xyz;
    if (vezoz_LightShadowBias.z != 0.0 && dot(normal, normal) > 1e-12)
    {
        normal = normalize(normal);
        highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w);
        highp float c = dot(normal, toLight);
        world.xyz -= normal * (vezoz_LightShadowBias.z * sqrt(max(0.0, 1.0 - c * c)));
    }
    gl_Position = vezoz_MatrixVP * world;
    // x / w in clip depth: the depth itself for orthographic maps, a fixed
    // distance for perspective ones, whose depth crowds towards the light.
    // Not clamped: a clamped corner far outside a small cascade would tilt
    // the whole clipped triangle's depth towards the light.
    if (gl_Position.w > 0.0)
        gl_Position.z += vezoz_LightShadowBias.x / gl_Position.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 vezoz_LightShadowBias;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    gl_FragColor = vec4(length(vs_TEXCOORD0) * _LightPositionRange.w + vezoz_LightShadowBias.x);
}
#endif
