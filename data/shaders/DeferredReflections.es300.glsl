// One probe's reflection of a G-buffer pixel: the probe's cube along the
// view ray reflected about the normal, times the specular colour and the
// occlusion. The pixel's position comes from the depth texture along the
// view ray as the lights find it. The alpha fades from 1 inside the probe's
// box to 0 at the blend distance outside it (the default reflection's box
// is unbounded). A box-projected probe (vezoz_SpecCube0_ProbePosition.w 1)
// looks up the point where the reflected ray leaves its box, seen from the
// probe's position, instead of the ray's direction alone.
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
uniform lowp sampler2D _CameraGBufferTexture0;
uniform lowp sampler2D _CameraGBufferTexture1;
uniform lowp sampler2D _CameraGBufferTexture2;
uniform lowp samplerCube vezoz_SpecCube0;
uniform highp vec4 vezoz_SpecCube0_HDR;
uniform highp vec4 vezoz_SpecCube0_BoxMin;
uniform highp vec4 vezoz_SpecCube0_BoxMax;
uniform highp vec4 vezoz_SpecCube0_ProbePosition;
uniform highp vec4 vezoz_SpecCube1_ProbePosition;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp mat4 vezoz_WorldToCamera;
in highp vec3 vs_RAY;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture(_CameraDepthTexture, uv).r;
    float eye = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
    float rayDepth = (vezoz_WorldToCamera * vec4(vs_RAY, 0.0)).z;
    vec3 world = _WorldSpaceCameraPos.xyz + vs_RAY * (eye / rayDepth);
    float occlusion = texture(_CameraGBufferTexture0, uv).a;
    vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
    vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    vec3 direction = reflect(normalize(vs_RAY), normal);
    if (vezoz_SpecCube0_ProbePosition.w > 0.0)
    {
        vec3 toMax = (vezoz_SpecCube0_BoxMax.xyz - world) / direction;
        vec3 toMin = (vezoz_SpecCube0_BoxMin.xyz - world) / direction;
        vec3 toWall = mix(toMin, toMax, greaterThan(direction, vec3(0.0)));
        float leave = min(min(toWall.x, toWall.y), toWall.z);
        direction = world + direction * leave - vezoz_SpecCube0_ProbePosition.xyz;
    }
    vec4 probe = texture(vezoz_SpecCube0, direction);
    vec3 reflection = probe.rgb * vezoz_SpecCube0_HDR.x * specular * occlusion;
    vec3 outside = max(max(vezoz_SpecCube0_BoxMin.xyz - world, world - vezoz_SpecCube0_BoxMax.xyz), vec3(0.0));
    float weight = clamp(1.0 - length(outside) / vezoz_SpecCube1_ProbePosition.w, 0.0, 1.0);
    SV_Target0 = vec4(reflection, weight);
}
#endif
