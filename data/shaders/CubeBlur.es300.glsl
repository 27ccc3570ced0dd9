// The mean of a square of samples around the direction on the level above,
// spread over the face's tangent plane.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
out highp vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp samplerCube _MainTex;
uniform float _Level;
uniform float _Texel;
uniform float _Scale;
uniform float _Radius;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
// The last level: the mean of the 2 x 2 level above, one tap at the centre
// of each of its 24 texels (they cover equal solid angles).
vec4 SphereMean()
{
    vec4 sum = vec4(0.0);
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                {
                    float s = side == 0 ? 1.0 : -1.0;
                    vec2 t = vec2(x == 0 ? -0.5 : 0.5, y == 0 ? -0.5 : 0.5);
                    vec3 d = axis == 0 ? vec3(s, t) : (axis == 1 ? vec3(t.x, s, t.y) : vec3(t, s));
                    sum += textureLod(_MainTex, d, _Level);
                }
    return sum / 24.0;
}
void main()
{
    if (_Texel >= 1.0)
    {
        SV_Target0 = SphereMean();
        return;
    }
    vec3 n = normalize(vs_TEXCOORD0);
    vec3 helper = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 u = normalize(cross(helper, n));
    vec3 v = cross(n, u);
    float step = _Texel * _Scale;
    int radius = int(_Radius);
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
        {
            sum += textureLod(_MainTex, n + (float(x) * u + float(y) * v) * step, _Level);
            count += 1.0;
        }
    SV_Target0 = sum / count;
}
#endif
