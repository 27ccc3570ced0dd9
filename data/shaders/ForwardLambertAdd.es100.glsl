// One further light's diffuse term, added. A light at a position (w 1)
// fades with the squared distance in light space, where its range is 1;
// with SPOT it lights only inside its cone.
// With SHADOWS_DEPTH (spot lights) the pixel's depth in the light's map is
// compared; with SHADOWS_CUBE (point lights) its distance to the light over
// the range with the distance the cube map keeps in that direction.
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
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 vezoz_WorldToLight;
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
#endif
#ifdef SHADOWS_DEPTH
// No shadow samplers: the map's depth is compared here.
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 vezoz_WorldToShadow0;
#endif
#ifdef SHADOWS_CUBE
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
varying highp vec3 vs_NORMAL0;
varying highp vec3 vs_POSITION0;
void main()
{
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - vs_POSITION0 * _WorldSpaceLightPos0.w;
    highp float attenuation = 1.0;
    if (_WorldSpaceLightPos0.w > 0.5)
    {
        highp vec4 lightCoord = vezoz_WorldToLight * vec4(vs_POSITION0, 1.0);
        attenuation = max(0.0, 1.0 - dot(lightCoord.xyz, lightCoord.xyz));
#ifdef SPOT
        // The cone: ahead of the light, xy / w inside the disc of radius
        // 0.5, softened over its outer fifth.
        highp float radius = lightCoord.z > 0.0 ? length(lightCoord.xy / lightCoord.w) : 1.0;
        attenuation *= clamp((0.5 - radius) * 10.0, 0.0, 1.0);
#endif
    }
    highp float diffuse = max(0.0, dot(normalize(vs_NORMAL0), normalize(toLight)));
#ifdef SHADOWS_DEPTH
    highp vec4 coord = vezoz_WorldToShadow0 * vec4(vs_POSITION0, 1.0);
    if (coord.w > 0.0)
    {
        highp float stored = texture2DProj(_ShadowMapTexture, coord).r;
        attenuation *= mix(_LightShadowData.x, 1.0, coord.z / coord.w <= stored ? 1.0 : 0.0);
    }
#endif
#ifdef SHADOWS_CUBE
    highp vec3 fromLight = vs_POSITION0 - _LightPositionRange.xyz;
    highp float stored = textureCube(_ShadowMapTexture, fromLight).r;
    attenuation *= mix(_LightShadowData.x, 1.0, length(fromLight) * _LightPositionRange.w <= stored ? 1.0 : 0.0);
#endif
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * attenuation), 0.0);
}
#endif
