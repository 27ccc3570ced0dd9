// Transform-feedback skinning: method choice, generated text, the program
// cache, and a skinned triangle against the same skinning on the CPU.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"

namespace SkinningGLESTestsFile
{
using GlesPictureSupport::MesaDevice;

// Follows skinning from its small decisions to its result. The first tests check bone count
// rounding, the choice of pose method, the generated vertex text and the placing of vertex
// channels in slots, all without a GL context. The last one runs the whole path on Mesa: it
// uploads a pose, queues the skinning, maps the destination buffer and compares it with
// SkinnedTriangle's own arithmetic. Programs stay in a cache shared beyond one pose, so that
// test's counts hold only if the cache is empty when it starts, and it empties the cache before it
// ends.
#define ASSERT_MESA(m) ASSERT_TRUE((m).context.Ok()) << (m).context.Error()

TEST(SkinningGLES, BoneCountsRoundToEightsAndPickTheirMethod)
{
    for (uint32_t n = 1; n <= 8; ++n)
        EXPECT_EQ(RoundSkinBoneCount(n), 8u) << n;
    EXPECT_EQ(RoundSkinBoneCount(9), 16u);
    // Counts round up to the next multiple of eight. The method is chosen from the rounded count,
    // so a single bone more can change it, as 80 and 81 do below.
    EXPECT_EQ(RoundSkinBoneCount(81), 88u);

    GraphicsCaps caps;
    caps.gles.maxVertexUniformComponents = 1024;
    caps.gles.maxUniformBlockSize = 16384;
    caps.gles.maxTextureSize = 4096;
    struct Case
    {
        uint32_t bones;
        bool uniformBuffers;
        int kind;
    };
    // 80 bones still go into plain uniforms under a limit of 1024 components. 81 rounds to 88 and
    // no longer does, so it goes to a uniform buffer, or to a texture where uniform buffers are
    // missing.
    const Case cases[] = {{80, true, kSkinPoseUniforms}, {81, true, kSkinPoseUniformBuffer}, {81, false, kSkinPoseTexture}};
    for (const Case& c : cases)
    {
        caps.gles.hasUniformBuffers = c.uniformBuffers;
        EXPECT_EQ(ChooseSkinPoseMethod(caps, RoundSkinBoneCount(c.bones)), c.kind) << c.bones << " " << c.uniformBuffers;
    }
}

TEST(SkinningGLES, TheGeneratedTextFollowsTheChannels)
{
    // Locations are numbered without gaps over the inputs in use. With position at 0 and a normal
    // at 1, the indices and weights follow at 2 and 3, as vec2 for two bones.
    const std::string withNormal = MakeSkinningVertexText(true, kSkinOutputPosition | kSkinOutputNormal, 2, kSkinPoseUniforms, 8);
    EXPECT_NE(withNormal.find("layout(location=1) in vec3 in_normal;\nlayout(location=2) in vec2 in_boneIndices;\n"
                              "layout(location=3) in vec2 in_boneWeights;\n"),
              std::string::npos);
    // Without a normal the indices move down to location 1. One bone needs a single float index,
    // and the rounded bone count is written into the text as a constant, so another count means
    // another program.
    const std::string without = MakeSkinningVertexText(true, kSkinOutputPosition, 1, kSkinPoseTexture, 16);
    EXPECT_EQ(without.find("in_normal"), std::string::npos);
    EXPECT_NE(without.find("layout(location=1) in highp float in_boneIndices;\n"), std::string::npos);
    EXPECT_NE(without.find("const int max_bone_count = 16;\nconst highp float max_bone_count_inv"), std::string::npos);
    EXPECT_NE(without.find("uniform highp sampler2D bones;\n"), std::string::npos);
    // The tangent comes after the influences: position 0, indices 1, weights 2, tangent 3.
    const std::string desktop = MakeSkinningVertexText(false, kSkinOutputPosition | kSkinOutputTangent, 4, kSkinPoseUniformBuffer, 8);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // text's beginning. GLSL requires the version line to come before the rest.
    EXPECT_EQ(desktop.rfind("#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\n", 0), 0u);
    EXPECT_NE(desktop.find("layout(location=3) in vec4 in_tangent;\n"), std::string::npos);
    // A zero fourth weight skips its matrix lookup, so its index has no effect on the result.
    EXPECT_NE(desktop.find("\tif(in_boneWeights.w > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights.w;\n"),
              std::string::npos);
}

// Two bones: a translation and a rotation about z with a scale; three
// vertices weighted between them.
struct SkinnedTriangle
{
    // Column-major: elements 0 to 2, 4 to 6 and 8 to 10 are the axes and 12 to 14 the translation.
    float bones[2][16];
    // Ten floats in a row, 40 bytes, with the normal at 12, the indices at 24 and the weights at
    // 32. The GPU test writes these offsets out by hand, so a change of order or size here has to
    // be made there too.
    struct Vertex
    {
        float position[3];
        float normal[3];
        float indices[2];
        float weights[2];
    } vertices[3];

    SkinnedTriangle()
    {
        const float c = std::cos(0.7f), s = std::sin(0.7f);
        const float first[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -0.25f, 2.0f, 1};
        // A rotation by 0.7 radians scaled by 1.5, then a translation. Having rotation, scale and
        // translation together makes a transposed matrix or a wrong element order show in the
        // result.
        const float second[16] = {1.5f * c, 1.5f * s, 0, 0, -1.5f * s, 1.5f * c, 0, 0, 0, 0, 1.5f, 0, -1.0f, 0.75f, 0.125f, 1};
        std::memcpy(bones[0], first, sizeof(first));
        std::memcpy(bones[1], second, sizeof(second));
        vertices[0] = {{0.1f, 0.2f, 0.3f}, {0, 0, 1}, {0, 1}, {1.0f, 0.0f}};
        vertices[1] = {{-0.7f, 0.4f, 1.1f}, {0, 1, 0}, {0, 1}, {0.25f, 0.75f}};
        // The indices are swapped and the weights add up to only 0.8. Bone 1 therefore counts for
        // 0.6 / 0.8 = 0.75 and bone 0 for 0.25, which tests both the index lookup and the
        // normalisation.
        vertices[2] = {{0.9f, -0.6f, -0.2f}, {1, 0, 0}, {1, 0}, {0.6f, 0.2f}};
    }

    // out = sum of normalised weight times bone matrix times (v, w).
    void Skin(int v, float w, const float* in, float* out) const
    {
        const Vertex& x = vertices[v];
        // The sum has to be nonzero, as every weight is divided by it.
        const float total = x.weights[0] + x.weights[1];
        for (int r = 0; r < 3; ++r)
        {
            out[r] = 0;
            for (int b = 0; b < 2; ++b)
            {
                const float* m = bones[(int)x.indices[b]];
                // A w of 1 adds the translation, for positions; a w of 0 leaves it out, for
                // normals. The result is not brought back to unit length, so a normal keeps the
                // bone's scale.
                out[r] += x.weights[b] / total * (m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * w);
            }
        }
    }
};

// A device request's inputs land in the slots whose attribute locations
// the generated shader declares them at (position, normal, indices, weights,
// tangent), the indices read as floats.
TEST(SkinningGLES, RequestInputsTakeTheSlotsOfTheShadersLocations)
{
    // Stream 0 holds position, normal and tangent. Stream 2 holds the weights in channel 12 and
    // the indices in channel 13. Stream 1 has no channels here, so only the separate influence
    // stream can use it.
    VertexLayoutGLES layout{};
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[1] = {0, 12, 0, 3};
    layout.channels[2] = {0, 24, 0, 4};
    layout.channels[12] = {2, 0, 0, 4};
    layout.channels[13] = {2, 16, 12, 4};
    const uint32_t buffers[3] = {5, 6, 7};
    const int strides[3] = {40, 32, 32};
    using C = SkinningChannelGLES;
    const C pos{0, 0, 0, 3}, normal{0, 12, 0, 3}, tangent{0, 24, 0, 4};
    const uint8_t asFloats = kSkinChannelIntegersAsFloats;
    struct Case
    {
        uint32_t flags;
        int bones;
        bool influenceStream;
        int streams;
        bool ok;
        std::vector<std::pair<int, C>> slots;
    };
    // Flag bits 1, 2 and 4 ask for position, normal and tangent. Rising slots keep the order
    // position, normal, indices, weights, tangent, with gaps: the indices take slot 2 when a
    // tangent follows and slot 5 otherwise. In the influence stream the weights come first, so the
    // indices start at byte 16 for four bones and byte 8 for two. A single bone has no weights and
    // its index starts at byte 0. Without that stream, the layout's channels 12 and 13 are used.
    const Case cases[] = {
        {7, 4, true, 2, true, {{0, pos}, {1, normal}, {2, {1, 16, 12, uint8_t(4 | asFloats)}}, {5, {1, 0, 0, 4}}, {6, tangent}}},
        {5, 1, true, 2, true, {{0, pos}, {2, {1, 0, 12, uint8_t(1 | asFloats)}}, {5, tangent}}},
        {1, 2, true, 2, true, {{0, pos}, {5, {1, 8, 12, uint8_t(2 | asFloats)}}, {6, {1, 0, 0, 2}}}},
        {3, 4, false, 3, true, {{0, pos}, {1, normal}, {5, {2, 16, 12, uint8_t(4 | asFloats)}}, {6, {2, 0, 0, 4}}}},
        // The influence stream missing, or channels the layout lacks.
        {1, 4, true, 1, false, {}},
        {1, 4, false, 1, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " bones " << c.bones << " streams " << c.streams);
        SkinningSourceGLES source;
        ASSERT_EQ(MakeSkinningSource(&layout, buffers, strides, c.streams, c.bones, c.flags, c.influenceStream, source), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(source.streamCount, c.streams);
        // Stream i takes buffer i and stride i of the arrays passed in, so stream 1 gets buffer 6
        // and stride 32.
        EXPECT_EQ(source.streams[1].buffer, 6u);
        EXPECT_EQ(source.streams[1].stride, 32);
        for (int slot = 0; slot < 14; ++slot)
        {
            // A slot missing from the case's list is expected to be all zero, so a channel put in
            // a wrong slot fails as well as one left out.
            C want{};
            for (const auto& [at, channel] : c.slots)
                if (at == slot)
                    want = channel;
            const C& got = source.channels[slot];
            EXPECT_TRUE(got.stream == want.stream && got.offset == want.offset && got.format == want.format && got.dimension == want.dimension)
                << "slot " << slot << ": " << int(got.stream) << "/" << int(got.offset) << "/" << int(got.format) << "/" << int(got.dimension);
        }
    }
    SkinningSourceGLES source;
    // The request differs from a valid one only in the second buffer's name, 0, so the refusal can
    // come only from that.
    const uint32_t noBuffer[2] = {5, 0};
    EXPECT_FALSE(MakeSkinningSource(&layout, noBuffer, strides, 2, 4, 1, true, source)) << "a stream without storage";
}

TEST(SkinningGLES, ASkinnedTriangleMatchesTheCPUForEveryMethod)
{
    MesaDevice m(4);
    ASSERT_MESA(m);
    // Draws need a complete framebuffer even with rasterisation off; the
    // surfaceless context has none of its own.
    GlesPictureSupport::ColorTarget target(m, 491, 1);
    const SkinnedTriangle tri;
    const uint32_t source = m.layer.CreateGLBuffer(kGLBufferArray, sizeof(tri.vertices), tri.vertices, GL_STATIC_DRAW);
    SkinningSourceGLES layout;
    layout.streams[0] = {source, (int)sizeof(SkinnedTriangle::Vertex)};
    layout.streamCount = 1;
    // Slots 0, 1, 5 and 6 hold position, normal, indices and weights at the offsets of
    // SkinnedTriangle::Vertex. The indices are stored as floats already, so they need no integer
    // conversion flag.
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[1] = {0, 12, 0, 3};
    layout.channels[5] = {0, 24, 0, 2};
    layout.channels[6] = {0, 32, 0, 2};
    const uint32_t flags = kSkinOutputPosition | kSkinOutputNormal;

    struct Case
    {
        int components;
        bool uniformBuffers;
        int kind;
    };
    const int uniforms = m.caps.gles.maxVertexUniformComponents;
    // Changing the reported limits steers the choice on one real context. The context's own
    // component count leaves room for eight bones in uniforms; 64 components do not, and the
    // uniform buffer flag then decides between buffer and texture.
    const Case cases[] = {{uniforms, true, kSkinPoseUniforms}, {64, true, kSkinPoseUniformBuffer}, {64, false, kSkinPoseTexture}};
    for (const Case& c : cases)
    {
        m.caps.gles.maxVertexUniformComponents = c.components;
        m.caps.gles.hasUniformBuffers = c.uniformBuffers;
        TransformFeedbackSkinPoseBuffer pose;
        UpdateSkinPose(m.layer, pose, &tri.bones[0][0], 2);
        ASSERT_NE(pose.method, nullptr);
        EXPECT_EQ(pose.method->GetKind(), c.kind);
        EXPECT_EQ(pose.boneCount, 8u);

        // The 18 floats start at -99, far from any expected value, so an element that the skinning
        // leaves unwritten fails the comparison instead of passing by chance.
        std::vector<float> zeros(3 * 6, -99.0f);
        const uint32_t destination = m.layer.CreateGLBuffer(kGLBufferCopyWrite, (int64_t)(zeros.size() * 4), zeros.data(), GL_STREAM_COPY);
        QueueSkinning(m.layer, layout, pose, destination, 3, 2, flags, true);

        // Three vertices of six floats make 72 bytes. Mapping for reading makes GL finish the
        // queued skinning first, so the values read here are its output.
        const float* out = static_cast<const float*>(m.layer.MapGLBufferRange(destination, kGLBufferCopyRead, 0, 3 * 6 * 4, GL_MAP_READ_BIT));
        ASSERT_NE(out, nullptr);
        for (int v = 0; v < 3; ++v)
        {
            float position[3], normal[3];
            tri.Skin(v, 1.0f, tri.vertices[v].position, position);
            tri.Skin(v, 0.0f, tri.vertices[v].normal, normal);
            for (int i = 0; i < 3; ++i)
            {
                // Vertex v starts at float 6 * v with its position, and its normal follows three
                // floats later; vertex 2's normal is floats 15 to 17.
                EXPECT_NEAR(out[v * 6 + i], position[i], 1e-5f) << "kind " << c.kind << " vertex " << v;
                EXPECT_NEAR(out[v * 6 + 3 + i], normal[i], 1e-5f) << "kind " << c.kind << " vertex " << v;
            }
        }
        m.layer.UnmapGLBuffer(destination, kGLBufferCopyRead);
        uint32_t name = destination;
        m.layer.DeleteGLBuffer(name);
        DestroySkinPose(m.layer, pose);
    }
    // Each pose method built one program, and the programs outlive the poses destroyed in the
    // loop.
    EXPECT_EQ(GetSkinningProgramCount(), 3u);
    // If discard stayed on after skinning, later draws on this context would produce no pixels.
    EXPECT_FALSE(m.layer.IsCapEnabled(kGLCapRasterizerDiscard));

    // Requests that differ only in the channel flags build their own programs.
    m.caps.gles.maxVertexUniformComponents = uniforms;
    TransformFeedbackSkinPoseBuffer pose;
    UpdateSkinPose(m.layer, pose, &tri.bones[0][0], 2);
    // A lost context took the pose's objects: it is forgotten without GL
    // calls and made again at its next upload.
    ForgetSkinPose(pose);
    EXPECT_EQ(pose.method, nullptr);
    EXPECT_EQ(pose.boneCount, 0u);
    UpdateSkinPose(m.layer, pose, &tri.bones[0][0], 2);
    ASSERT_NE(pose.method, nullptr);
    EXPECT_EQ(pose.boneCount, 8u);
    const uint32_t destination = m.layer.CreateGLBuffer(kGLBufferCopyWrite, 3 * 6 * 4, nullptr, GL_STREAM_COPY);
    // Only the normal flag is dropped from the first case's request, and that alone adds a fourth
    // program. The output now needs 36 of the destination's 72 bytes.
    QueueSkinning(m.layer, layout, pose, destination, 3, 2, kSkinOutputPosition, true);
    EXPECT_EQ(GetSkinningProgramCount(), 4u);
    uint32_t name = destination;
    m.layer.DeleteGLBuffer(name);
    DestroySkinPose(m.layer, pose);
    // Programs are GL objects of this context, so they are released while it still exists. The
    // count falls back to zero for the next user of the shared cache.
    ReleaseSkinningPrograms(m.layer);
    EXPECT_EQ(GetSkinningProgramCount(), 0u);
    m.layer.DeleteGLBuffer(layout.streams[0].buffer);
    DestroyBufferPoolGLES();
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}
}
