// Screen-space shadow resolve: the pixel's world position rebuilt from the
// camera depth texture along its far-plane ray (or through the inverse
// projection), its cascade picked by view depth or by the split spheres, and
// its shadow-map depth compared, one tap or a 3 x 3 filter.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
attribute highp vec3 in_TEXCOORD1;
varying highp vec2 vs_TEXCOORD0;
varying highp vec3 vs_TEXCOORD1;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_TEXCOORD1 = in_TEXCOORD1;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision highp float;
// No shadow samplers: the map's depth is compared here.
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ShadowMapTexture_TexelSize;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 vezoz_ShadowSplitSpheres0;
uniform highp vec4 vezoz_ShadowSplitSpheres1;
uniform highp vec4 vezoz_ShadowSplitSpheres2;
uniform highp vec4 vezoz_ShadowSplitSpheres3;
uniform highp vec4 vezoz_ShadowSplitSqRadii;
uniform highp mat4 vezoz_CameraToWorld;
uniform highp mat4 vezoz_CameraInvProjection;
uniform highp mat4 vezoz_WorldToShadow0;
uniform highp mat4 vezoz_WorldToShadow1;
uniform highp mat4 vezoz_WorldToShadow2;
uniform highp mat4 vezoz_WorldToShadow3;
varying highp vec2 vs_TEXCOORD0;
varying highp vec3 vs_TEXCOORD1;

vec4 CascadeWeights(vec3 world, float viewDepth)
{
#if defined(SHADOWS_SINGLE_CASCADE)
    return vec4(viewDepth < _LightSplitsFar.x ? 1.0 : 0.0, 0.0, 0.0, 0.0);
#elif defined(SHADOWS_SPLIT_SPHERES)
    vec3 d0 = world - vezoz_ShadowSplitSpheres0.xyz;
    vec3 d1 = world - vezoz_ShadowSplitSpheres1.xyz;
    vec3 d2 = world - vezoz_ShadowSplitSpheres2.xyz;
    vec3 d3 = world - vezoz_ShadowSplitSpheres3.xyz;
    vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), vezoz_ShadowSplitSqRadii));
    inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
    inside.zw = clamp(inside.zw - inside.xx, 0.0, 1.0);
    inside.w = clamp(inside.w - inside.y, 0.0, 1.0);
    return inside;
#else
    vec4 z = vec4(viewDepth);
    return vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar));
#endif
}

float Compare(vec2 uv, float z)
{
    return z <= texture2D(_ShadowMapTexture, uv).r ? 1.0 : 0.0;
}

float SampleShadow(vec3 coord)
{
#if defined(PCF_SOFT)
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += Compare(coord.xy + vec2(float(x), float(y)) * _ShadowMapTexture_TexelSize.xy, coord.z);
    return sum / 9.0;
#else
    return Compare(coord.xy, coord.z);
#endif
}

void main()
{
    float depth = texture2D(_CameraDepthTexture, vs_TEXCOORD0).r;
#if defined(FORCE_INV_PROJECTION_IN_PS)
    vec4 clip = vezoz_CameraInvProjection * vec4(vs_TEXCOORD0 * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec3 view = vec3(clip.xy, -clip.z) / clip.w;
#else
    vec3 view = vs_TEXCOORD1 * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
#endif
    vec3 world = (vezoz_CameraToWorld * vec4(view, 1.0)).xyz;
    vec4 weights = CascadeWeights(world, view.z);
    float lit = 1.0;
    if (dot(weights, vec4(1.0)) > 0.0)
    {
        vec4 w = vec4(world, 1.0);
        vec4 coord = (vezoz_WorldToShadow0 * w) * weights.x + (vezoz_WorldToShadow1 * w) * weights.y +
                     (vezoz_WorldToShadow2 * w) * weights.z + (vezoz_WorldToShadow3 * w) * weights.w;
        lit = SampleShadow(coord.xyz);
    }
    gl_FragColor = vec4(mix(_LightShadowData.x, 1.0, lit));
}
#endif
