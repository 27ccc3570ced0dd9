// A shadow caster's depth, pushed away from the light by the light's bias:
// vezoz_LightShadowBias.x in clip depth, .z along the surface normal (more
// at grazing angles). With SHADOWS_CUBE (point lights drawn into a colour
// cube map) the distance to the light over its range is written instead.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_WorldToObject;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 vezoz_LightShadowBias;
uniform highp vec4 _WorldSpaceLightPos0;
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
varying highp vec3 vs_TEXCOORD0;
#endif
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_NORMAL0;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
#ifdef SHADOWS_CUBE
    vs_TEXCOORD0 = world.xyz - _LightPositionRange.xyz;
    gl_Position = vezoz_MatrixVP * world;
#else
    highp vec3 normal = (vec4(in_NORMAL0, 0.0) * vezoz_WorldToObject).xyz;
    if (vezoz_LightShadowBias.z != 0.0 && dot(normal, normal) > 1e-12)
    {
        normal = normalize(normal);
        highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w);
        highp float c = dot(normal, toLight);
        world.xyz -= normal * (vezoz_LightShadowBias.z * sqrt(max(0.0, 1.0 - c * c)));
    }
    gl_Position = vezoz_MatrixVP * world;
    // Not clamped: a clamped corner far outside a small cascade would tilt
    // the whole clipped triangle's depth towards the light.
    gl_Position.z += vezoz_LightShadowBias.x * gl_Position.w;
#endif
}
#endif
#ifdef FRAGMENT
precision highp float;
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp vec4 vezoz_LightShadowBias;
varying highp vec3 vs_TEXCOORD0;
#endif
void main()
{
#ifdef SHADOWS_CUBE
    gl_FragColor = vec4(length(vs_TEXCOORD0) * _LightPositionRange.w + vezoz_LightShadowBias.x);
#else
    gl_FragColor = vec4(0.0);
#endif
}
#endif
