// The procedural sky: ground below the horizon, sky tint above, the sun's
// colour inside its disc.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_TEXCOORD0;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump vec4 _SkyTint;
uniform mediump vec4 _GroundColor;
uniform mediump float _Exposure;
uniform mediump float _SunSize;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    highp vec3 direction = normalize(vs_TEXCOORD0);
    mediump float up = clamp(direction.y * 4.0 + 0.5, 0.0, 1.0);
    mediump vec3 sky = mix(_GroundColor.rgb, _SkyTint.rgb, up) * _Exposure;
    highp float facing = dot(direction, normalize(_WorldSpaceLightPos0.xyz));
    mediump float sun = step(1.0 - _SunSize * _SunSize, facing) * step(0.0, direction.y);
    gl_FragColor = vec4(sky + _LightColor0.rgb * sun, 1.0);
}
#endif
