// One light's diffuse term over the legacy normals buffer, without the
// surface colour (the objects' final pass multiplies it in). The pixel's
// position comes from the depth texture along the view ray (the camera
// space looks down +z): the quad carries each corner's world position in
// its normal, a light volume its own vertices. Point and spot lights fade
// with the squared distance over the range (_LightPos.w is 1 / range^2);
// cookies scale the light by _LightTexture0 at the position's light-space
// coordinates. The LDR light buffer holds exp2(-light) and multiplies, the
// HDR one adds.
// Shadows: a directional light's (SHADOWS_SCREEN) were resolved into the
// screen-space texture, a spot light's map (SHADOWS_DEPTH) is compared at
// the position's shadow coordinates, a point light's cube map
// (SHADOWS_CUBE) holds the distance to the light over the range.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_RAY;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
    gl_Position = vezoz_MatrixVP * world;
    vs_RAY = mix(world.xyz, in_NORMAL0, _LightAsQuad) - _WorldSpaceCameraPos.xyz;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp mat4 vezoz_WorldToCamera;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
#if defined(DIRECTIONAL_COOKIE) || defined(POINT_COOKIE) || defined(SPOT)
uniform highp mat4 vezoz_WorldToLight;
#endif
#if defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform lowp sampler2D _LightTexture0;
#elif defined(POINT_COOKIE)
uniform lowp samplerCube _LightTexture0;
#endif
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
#endif
#if defined(SHADOWS_SCREEN)
uniform mediump sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 vezoz_WorldToShadow0;
#elif defined(SHADOWS_CUBE)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
in highp vec3 vs_RAY;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture(_CameraDepthTexture, uv).r;
    float eye = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
    float rayDepth = (vezoz_WorldToCamera * vec4(vs_RAY, 0.0)).z;
    vec3 world = _WorldSpaceCameraPos.xyz + vs_RAY * (eye / rayDepth);
    vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    vec3 toLight = -_LightDir.xyz;
    float attenuation = 1.0;
#else
    vec3 toLight = _LightPos.xyz - world;
    float attenuation = max(0.0, 1.0 - dot(toLight, toLight) * _LightPos.w);
#endif
#if defined(DIRECTIONAL_COOKIE)
    attenuation *= texture(_LightTexture0, (vezoz_WorldToLight * vec4(world, 1.0)).xy).a;
#elif defined(SPOT)
    // The cookie's projection puts what lies in front of the light at w < 0.
    vec4 cookie = vezoz_WorldToLight * vec4(world, 1.0);
    attenuation *= cookie.w < 0.0 ? texture(_LightTexture0, cookie.xy / cookie.w).a : 0.0;
#elif defined(POINT_COOKIE)
    attenuation *= texture(_LightTexture0, (vezoz_WorldToLight * vec4(world, 1.0)).xyz).a;
#endif
#if defined(SHADOWS_SCREEN)
    attenuation *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH)
    vec4 shadowCoord = vezoz_WorldToShadow0 * vec4(world, 1.0);
    if (shadowCoord.w > 0.0)
        attenuation *= mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, shadowCoord));
#elif defined(SHADOWS_CUBE)
    vec3 fromLight = world - _LightPositionRange.xyz;
    float stored = texture(_ShadowMapTexture, fromLight).r;
    attenuation *= mix(_LightShadowData.x, 1.0, length(fromLight) * _LightPositionRange.w <= stored ? 1.0 : 0.0);
#endif
    vec3 light = _LightColor.rgb * (max(0.0, dot(normal, normalize(toLight))) * attenuation);
#ifdef VEZOZ_HDR_ON
    SV_Target0 = vec4(light, 1.0);
#else
    SV_Target0 = vec4(exp2(-light), 1.0);
#endif
}
#endif
