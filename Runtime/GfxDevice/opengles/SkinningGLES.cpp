/*
 * Skins vertices on the GPU by drawing them as points with a generated vertex shader and capturing
 * the results through transform feedback. UpdateSkinPose stores the bone matrices in a uniform
 * array, a uniform buffer or a texture, MakeSkinningSource arranges the vertex inputs, and
 * QueueSkinning finds or builds a program and queues a job. A flush then draws the queued jobs in
 * RunJobs. A pose has to be updated before it is queued, and must stay alive with the same method
 * until the flush, since jobs point to it.
 */
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"

#include <algorithm>
#include <map>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // The engine's vertex channels and formats the influences use.
    constexpr int kSkinChannelBoneWeights = 12, kSkinChannelBoneIndices = 13;
    constexpr uint8_t kSkinVertexFormatFloat32 = 0, kSkinVertexFormatSInt32 = 12;

    bool UniformsFit(const GraphicsCaps& caps, uint32_t n)
    {
        // With 1024 components there are 256 vectors; less 10 leaves 246, and at three per bone
        // the limit is 82. The comparison is strict, so 81 bones fit and 82 do not.
        return (int64_t)n < (caps.gles.maxVertexUniformComponents / 4 - 10) / 3;
    }
    bool UniformBufferFits(const GraphicsCaps& caps, uint32_t n)
    {
        // A bone takes three vec4s, 48 bytes, so a block of 16384 bytes holds 341 bones.
        return caps.gles.hasUniformBuffers && (int64_t)(caps.gles.maxUniformBlockSize / 48) >= (int64_t)n;
    }

    class UniformTFMethod : public SkinPoseMethodGLES
    {
    public:
        UniformTFMethod() : SkinPoseMethodGLES(kSkinPoseUniforms) {}
        float* BeginWrite(CallLayerGLES&, int floats) override
        {
            // Apply works out the number of vectors from the size of m_Floats, so the size has to
            // match exactly and not just be large enough.
            if ((int)m_Floats.size() != floats)
                m_Floats.resize((size_t)floats);
            return m_Floats.data();
        }
        void EndWrite(CallLayerGLES&) override {}
        void Apply(CallLayerGLES& layer, int location) override
        {
            // glUniform4fv sets the program in use, which is why RunJobs calls UseProgram before
            // Apply.
            layer.api.glUniform4fv(location, (GLsizei)(m_Floats.size() / 4), m_Floats.data());
        }
        void AfterDraw(CallLayerGLES&) override {}
        bool Fits(const GraphicsCaps& caps, uint32_t n) const override { return UniformsFit(caps, n); }

    private:
        std::vector<float> m_Floats;
    };

    // Each BeginWrite hands the old buffer back to the pool and takes another, so a new pose is
    // mapped and written whole. Release returns the last one.
    class UniformBufferTFMethod : public SkinPoseMethodGLES
    {
    public:
        UniformBufferTFMethod() : SkinPoseMethodGLES(kSkinPoseUniformBuffer) {}
        float* BeginWrite(CallLayerGLES&, int floats) override
        {
            BufferPoolGLES& pool = GetBufferPoolGLES();
            if (m_Buffer != nullptr)
                pool.ReleaseDataBuffer(m_Buffer);
            m_Buffer = pool.AcquireDataBuffer((int64_t)floats * 4, kDataBufferUniform, false);
            return static_cast<float*>(m_Buffer->Map(0, (int64_t)floats * 4, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        }
        void EndWrite(CallLayerGLES&) override
        {
            m_Buffer->Unmap();
            m_Buffer->MarkWritten();
        }
        // Binding point 0 is the one BuildProgram ties MtxBlock to, so the location argument is
        // not needed.
        void Apply(CallLayerGLES& layer, int) override { layer.BindUniformBuffer(0, m_Buffer != nullptr ? m_Buffer->GetName() : 0); }
        void AfterDraw(CallLayerGLES&) override
        {
            if (m_Buffer != nullptr)
                m_Buffer->MarkUsed();
        }
        bool Fits(const GraphicsCaps& caps, uint32_t n) const override { return UniformBufferFits(caps, n); }
        void Release(CallLayerGLES&) override
        {
            if (m_Buffer != nullptr)
                GetBufferPoolGLES().ReleaseDataBuffer(m_Buffer);
            m_Buffer = nullptr;
        }

    private:
        DataBufferGLES* m_Buffer = nullptr;
    };

    class TextureTFMethod : public SkinPoseMethodGLES
    {
    public:
        TextureTFMethod() : SkinPoseMethodGLES(kSkinPoseTexture) {}
        float* BeginWrite(CallLayerGLES&, int floats) override
        {
            // Twelve floats are one bone and fill one row of three texels, so the row count is the
            // bone count.
            m_Rows = floats / 12;
            if ((int)m_Floats.size() < floats)
                m_Floats.resize((size_t)floats);
            return m_Floats.data();
        }
        void EndWrite(CallLayerGLES& layer) override
        {
            uint32_t& texture = m_Textures[m_Current];
            if (m_Heights[m_Current] < m_Rows)
            {
                DeleteTexture(layer, texture);
                texture = CreateTexture(layer, GL_TEXTURE_2D, 52, 1, 1, 3, m_Rows, 1);
                m_Heights[m_Current] = m_Rows;
            }
            UploadTextureRegion(layer, texture, GL_TEXTURE_2D, 52, 0, 0, 0, 3, m_Rows, m_Rows * 48, m_Floats.data());
        }
        void Apply(CallLayerGLES& layer, int) override { layer.BindTextureToUnit(0, m_Textures[m_Current], GL_TEXTURE_2D); }
        void AfterDraw(CallLayerGLES& layer) override
        {
            layer.BindTextureToUnit(0, 0, GL_TEXTURE_2D);
            // The next pose is written to another of the three textures than the one this draw has
            // just read.
            m_Current = (m_Current + 1) % 3;
        }
        bool Fits(const GraphicsCaps& caps, uint32_t n) const override { return caps.gles.maxTextureSize >= (int)n; }
        void Release(CallLayerGLES& layer) override
        {
            for (uint32_t& texture : m_Textures)
                DeleteTexture(layer, texture);
        }

    private:
        uint32_t m_Textures[3] = {};
        int m_Heights[3] = {};
        int m_Current = 0;
        std::vector<float> m_Floats;
        int m_Rows = 0;
    };

    struct ProgramEntry
    {
        uint32_t program = 0;
        uint32_t vertexShader = 0;
        // The index of the uniform block when the pose sits in a uniform buffer, otherwise the
        // location of the bones uniform or sampler.
        int boneSource = -1;
    };

    // Source and program entry are copied, but the pose is only pointed to, so a job draws with
    // the pose as it stands at the flush and not as it was when queued.
    struct Job
    {
        SkinningSourceGLES source;
        ProgramEntry entry;
        uint32_t destination;
        TransformFeedbackSkinPoseBuffer* pose;
        int vertexCount;
        int bonesPerVertex;
        uint32_t channelFlags;
    };

    // Render thread only, like the device.
    std::map<uint64_t, ProgramEntry>& Programs()
    {
        static std::map<uint64_t, ProgramEntry> s_Programs;
        return s_Programs;
    }
    // Keyed by program, so jobs that share one run together, in the order they were queued.
    // Between programs the order follows the program numbers, so a job must not rely on the output
    // of another queued before it.
    std::multimap<uint32_t, Job>& Jobs()
    {
        static std::multimap<uint32_t, Job> s_Jobs;
        return s_Jobs;
    }
    uint32_t s_FragmentShader = 0;

    uint64_t ProgramKey(uint32_t flags, int bonesPerVertex, int kind, uint32_t boneCount)
    {
        // The factors are 2^16, 2^19 and 2^25: flags have the low 16 bits, bonesPerVertex the next
        // 3, kind the next 6 and boneCount the rest. Values have to stay inside their fields or
        // two programs could share a key. A count of 128 already reaches bit 32, hence the 64-bit
        // sum.
        return (uint64_t)flags + (uint64_t)bonesPerVertex * 65536ull + (uint64_t)kind * 524288ull + (uint64_t)boneCount * 33554432ull;
    }

    bool BuildProgram(CallLayerGLES& layer, uint32_t flags, int bonesPerVertex, int kind, uint32_t boneCount, ProgramEntry& out)
    {
        const bool es = IsGLESLevel(layer.Caps().gles.glesLevel);
        // One fragment shader serves all the programs. It is stored only once it has compiled, so
        // a failure is tried again on the next build. Its color is never seen, as the draws run
        // with rasterizer discard on.
        if (s_FragmentShader == 0)
        {
            std::string text = std::string("#version ") + (es ? "300 es" : "150") + "\n\n";
            if (es)
                text += "precision lowp float;\n";
            text += "out vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
            uint32_t fragment = CreateShaderWithSource(layer, 4, text.c_str());
            if (!CheckShaderCompiled(layer, fragment))
            {
                PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
                return false;
            }
            s_FragmentShader = fragment;
        }
        uint32_t vertex = CreateShaderWithSource(layer, 0, MakeSkinningVertexText(es, flags, bonesPerVertex, kind, boneCount).c_str());
        if (!CheckShaderCompiled(layer, vertex))
        {
            PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
            return false;
        }
        uint32_t program = CreateProgramWithShaders(layer, vertex, 0, 0, 0, s_FragmentShader);
        const char* varyings[3];
        int count = 0;
        // The order here is the layout of the destination buffer: position, normal, tangent. With
        // all three a vertex takes 12 + 12 + 16 = 40 bytes.
        if (flags & kSkinOutputPosition)
            varyings[count++] = "out_pos";
        if (flags & kSkinOutputNormal)
            varyings[count++] = "out_normal";
        if (flags & kSkinOutputTangent)
            varyings[count++] = "out_tangent";
        // The list of captured outputs takes effect at link time, so it has to be set before
        // LinkProgram.
        layer.api.glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
        LinkProgram(layer, program);
        if (!CheckProgramLinked(layer, program))
        {
            PrintConsole("ERROR: Unable to link Transform Feedback shader!\n");
            DeleteShader(layer, vertex);
            return false;
        }
        out.program = program;
        out.vertexShader = vertex;
        if (kind == kSkinPoseUniformBuffer)
        {
            out.boneSource = (int)layer.api.glGetUniformBlockIndex(program, "MtxBlock");
            layer.api.glUniformBlockBinding(program, (GLuint)out.boneSource, 0);
        }
        else
        {
            out.boneSource = layer.api.glGetUniformLocation(program, "bones");
            if (kind == kSkinPoseTexture)
            {
                // glUniform1i needs the program in use. The sampler's unit is kept in the program,
                // so setting it once here is enough, and Apply just binds the texture to unit 0.
                layer.UseProgram(program);
                layer.api.glUniform1i(out.boneSource, 0);
            }
        }
        return true;
    }

    // The channels of the mask take consecutive locations in channel order.
    uint32_t BindSourceChannels(CallLayerGLES& layer, uint32_t mask, const SkinningSourceGLES& source)
    {
        uint32_t bound = 0;
        int location = 0;
        for (int c = 0; c < 14 && (1u << c) <= mask; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            const SkinningChannelGLES& ch = source.channels[c];
            // A channel with all fields zero counts as unset. A real one at the start of stream 0
            // still has a dimension.
            const bool present = ch.stream != 0 || ch.offset != 0 || ch.format != 0 || ch.dimension != 0;
            if (present && ch.stream < source.streamCount && source.streams[ch.stream].buffer != 0)
            {
                const SkinningStreamGLES& s = source.streams[ch.stream];
                layer.SetVertexAttribute(location, s.buffer, ch.format, ch.dimension & 15, s.stride, ch.offset,
                                         (ch.dimension & kSkinChannelIntegersAsFloats) != 0);
                bound |= 1u << location;
            }
            // Advances for a masked channel that could not be bound too, so the channels after it
            // keep the locations the shader declares.
            ++location;
        }
        // Attributes left enabled by an earlier draw would still be fetched, so the locations not
        // bound here are switched off. Location 0 is left as it is.
        for (int l = 1; l < CallLayerGLES::kMaxVertexAttributes; ++l)
            if ((bound & (1u << l)) == 0)
                layer.DisableVertexAttribute(l);
        return bound;
    }

    void RunJobs(CallLayerGLES& layer)
    {
        if (Jobs().empty())
            return;
        layer.EnableCap(kGLCapRasterizerDiscard);
        for (auto& [program, job] : Jobs())
        {
            layer.BindTransformFeedbackBuffer(0, job.destination);
            layer.UseProgram(job.entry.program);
            if (job.pose->method != nullptr)
                job.pose->method->Apply(layer, job.entry.boneSource);
            // These have to be the slots MakeSkinningSource fills: 0, 5, 6 with more than one
            // bone, and the normal and tangent bits, which are used directly as channel bits and
            // so must be bits 1 and 2.
            const uint32_t mask = 1u | (1u << 5) | (job.bonesPerVertex > 1 ? 1u << 6 : 0u) |
                                  (job.channelFlags & (kSkinOutputNormal | kSkinOutputTangent));
            BindSourceChannels(layer, mask, job.source);
            // Drawing points captures one record per vertex, so record i of the destination
            // belongs to vertex i. Program, pose and inputs are set before this, because GL does
            // not let the program change while feedback is active.
            layer.api.glBeginTransformFeedback(GL_POINTS);
            layer.api.glDrawArrays(GL_POINTS, 0, job.vertexCount);
            layer.api.glEndTransformFeedback();
            if (job.pose->method != nullptr)
                job.pose->method->AfterDraw(layer);
        }
        Jobs().clear();
        layer.DisableCap(kGLCapRasterizerDiscard);
        if (layer.Caps().gles.hasUniformBuffers)
            layer.BindUniformBuffer(0, 0);
        // Unbound so that later draws can read the skinned vertices without the buffer still being
        // a feedback target.
        layer.BindTransformFeedbackBuffer(0, 0);
    }
}

uint32_t RoundSkinBoneCount(uint32_t boneCount)
{
    // Rounds up to a multiple of 8: 8 stays 8 and 9 becomes 16. The count is compiled into the
    // shader text, so skeletons of 57 to 64 bones can share a program.
    return (boneCount + 7u) & ~7u;
}

int ChooseSkinPoseMethod(const GraphicsCaps& caps, uint32_t n)
{
    // Tried in order: plain uniforms, then a uniform buffer. The texture is the last resort and is
    // chosen without a check of its own.
    if (UniformsFit(caps, n))
        return kSkinPoseUniforms;
    if (UniformBufferFits(caps, n))
        return kSkinPoseUniformBuffer;
    return kSkinPoseTexture;
}

void UpdateSkinPose(CallLayerGLES& layer, TransformFeedbackSkinPoseBuffer& pose, const float* matrices, uint32_t boneCount)
{
    const GraphicsCaps& caps = layer.Caps();
    const uint32_t n = RoundSkinBoneCount(boneCount);
    // A method is kept while the new count fits it, even if ChooseSkinPoseMethod would now pick
    // another. Otherwise it is released here and a new one is made below.
    if (n != pose.boneCount && pose.method != nullptr && !pose.method->Fits(caps, n))
        DestroySkinPose(layer, pose);
    pose.boneCount = n;
    if (pose.method == nullptr)
    {
        switch (ChooseSkinPoseMethod(caps, n))
        {
            case kSkinPoseUniforms: pose.method = NewGfxRecordGLES<UniformTFMethod>(); break;
            case kSkinPoseUniformBuffer: pose.method = NewGfxRecordGLES<UniformBufferTFMethod>(); break;
            default: pose.method = NewGfxRecordGLES<TextureTFMethod>(); break;
        }
    }
    float* out = pose.method->BeginWrite(layer, (int)(n * 12));
    if (out != nullptr)
    {
        // Entries between boneCount and the rounded count are not written, so the bone indices in
        // the vertices have to stay below boneCount.
        const uint32_t written = std::min(n, boneCount);
        for (uint32_t b = 0; b < written; ++b)
        {
            const float* m = matrices + (size_t)b * 16;
            float* row = out + (size_t)b * 12;
            // Turns a column-major 4x4 matrix into its first three rows: the translation in m[12],
            // m[13] and m[14] lands in row[3], row[7] and row[11]. The fourth row is dropped, and
            // the shader puts (0, 0, 0, 1) in its place.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    row[r * 4 + c] = m[c * 4 + r];
        }
    }
    pose.method->EndWrite(layer);
}

void DestroySkinPose(CallLayerGLES& layer, TransformFeedbackSkinPoseBuffer& pose)
{
    if (pose.method == nullptr)
        return;
    // Has to come before the record is deleted, since the record holds the GL objects to give
    // back.
    pose.method->Release(layer);
    DeleteGfxRecordGLES(pose.method);
    pose.method = nullptr;
}

void ForgetSkinPose(TransformFeedbackSkinPoseBuffer& pose)
{
    if (pose.method == nullptr)
        return;
    // Unlike DestroySkinPose this does not call Release, so it needs no layer and makes no GL
    // calls of its own.
    DeleteGfxRecordGLES(pose.method);
    pose.method = nullptr;
    pose.boneCount = 0;
}

std::string MakeSkinningVertexText(bool es, uint32_t flags, int bonesPerVertex, int kind, uint32_t boneCount)
{
    const char* precision = es ? " highp " : " ";
    std::string t = std::string("#version ") + (es ? "300 es\n" : "150\n") + "\n";
    // Version 150 has no layout(location) on vertex inputs without this extension; 300 es has it
    // built in.
    if (!es)
        t += "#extension GL_ARB_explicit_attrib_location : enable\n";
    t += "const int max_bone_count = " + std::to_string(boneCount) + ";\nconst" + precision +
         "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst" + precision +
         "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    // Locations are handed out in order of declaration: position, normal, indices, weights,
    // tangent, leaving out the absent ones. The inputs array in MakeSkinningSource has to keep the
    // same order.
    int location = 1;
    auto input = [&](const std::string& rest) { t += "layout(location=" + std::to_string(location++) + rest; };
    if (flags & kSkinOutputNormal)
        input(") in vec3 in_normal;\n");
    // The indices are declared as floats even where the buffer holds integers, which is why
    // MakeSkinningSource sets kSkinChannelIntegersAsFloats on them.
    const char* indexType = bonesPerVertex == 2 ? "vec2" : bonesPerVertex == 4 ? "vec4" : es ? "highp float" : "float";
    input(std::string(") in ") + indexType + " in_boneIndices;\n");
    if (bonesPerVertex == 2)
        input(") in vec2 in_boneWeights;\n");
    else if (bonesPerVertex == 4)
        input(") in vec4 in_boneWeights;\n");
    if (flags & kSkinOutputTangent)
        input(") in vec4 in_tangent;\n");
    t += "out vec3 out_pos;\n";
    if (flags & kSkinOutputNormal)
        t += "out vec3 out_normal;\n";
    if (flags & kSkinOutputTangent)
        t += "out vec4 out_tangent;\n";
    t += "\n";
    if (kind == kSkinPoseUniforms)
        t += "uniform vec4 bones[max_bone_count*3];\n";
    else if (kind == kSkinPoseUniformBuffer)
        t += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else
        // ES samplers default to low precision, which would round the
        // matrices read from the float texture.
        t += es ? "uniform highp sampler2D bones;\n" : "uniform sampler2D bones;\n";
    // The texture variant samples texel centers: 0.166, 0.5 and 0.833 are the middles of three
    // columns, and with 8 bones index 2 gives 2/8 + 0.5/8 = 0.3125, the middle of the third row.
    t += "#define GET_MATRIX(idx) ";
    if (kind == kSkinPoseUniforms)
        t += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    else if (kind == kSkinPoseUniformBuffer)
        t += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else
        t += "mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    // Closes the mat4 that each variant above leaves open. The stored rows became its columns, so
    // the matrix is transposed and the shader multiplies with the vector on the left.
    t += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    // Two weights are first divided by their sum, so 0.6 and 0.2 become 0.75 and 0.25; four
    // weights are used as they come. Influences after the first are skipped when their weight is
    // zero.
    if (bonesPerVertex == 1)
        t += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else if (bonesPerVertex == 4)
    {
        t += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights.x;\n";
        for (const char* c : {"y", "z", "w"})
            t += std::string("\tif(in_boneWeights.") + c + " > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices." + c +
                 ") * in_boneWeights." + c + ";\n";
    }
    else
        t += " vec2 normWeights = in_boneWeights / (in_boneWeights.x + in_boneWeights.y);\n"
             " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * normWeights.x;\n"
             "\tif(normWeights.y > 0.0)\n"
             "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * normWeights.y;\n";
    t += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 keeps the translation out of directions, while positions use 1. The tangent's own w
    // is passed on unchanged.
    if (flags & kSkinOutputNormal)
        t += "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    if (flags & kSkinOutputTangent)
        t += "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    t += "}\n";
    return t;
}

void QueueSkinning(CallLayerGLES& layer, const SkinningSourceGLES& source, TransformFeedbackSkinPoseBuffer& pose,
                   uint32_t destination, int vertexCount, int bonesPerVertex, uint32_t flags, bool flush)
{
    const int kind = pose.method != nullptr ? pose.method->GetKind() : kSkinPoseUniforms;
    // Uses the bone count and method set by UpdateSkinPose, so a pose changed after this call
    // could be drawn with a program that does not match it.
    const uint64_t key = ProgramKey(flags, bonesPerVertex, kind, pose.boneCount);
    auto found = Programs().find(key);
    if (found == Programs().end())
    {
        ProgramEntry entry;
        // A failed build is not remembered, so the same request tries to build again next time.
        if (BuildProgram(layer, flags, bonesPerVertex, kind, pose.boneCount, entry))
            found = Programs().emplace(key, entry).first;
    }
    // A request whose program did not build is dropped.
    if (found != Programs().end())
        Jobs().emplace(found->second.program, Job{source, found->second, destination, &pose, vertexCount, bonesPerVertex, flags});
    // Runs all the jobs queued so far, even when this request itself was dropped.
    if (flush)
        RunJobs(layer);
}

void FlushSkinning(CallLayerGLES& layer)
{
    RunJobs(layer);
}

bool MakeSkinningSource(const VertexLayoutGLES* layout, const uint32_t* buffers, const int* strides, int streamCount,
                        int bonesPerVertex, uint32_t flags, bool influenceStream, SkinningSourceGLES& out)
{
    // Cleared first, but a later failure can leave it partly filled, so it is meant for use only
    // when the result is true.
    out = SkinningSourceGLES();
    if (streamCount < 1 || streamCount > 4)
        return false;
    for (int i = 0; i < streamCount; ++i)
    {
        if (buffers[i] == 0)
            return false;
        out.streams[i] = {buffers[i], strides[i]};
    }
    out.streamCount = streamCount;
    auto fromLayout = [&](int channel) {
        SkinningChannelGLES c;
        if (layout != nullptr)
        {
            const VertexChannelGLES& v = layout->channels[channel];
            c = {v.stream, v.offset, v.format, uint8_t(v.dimension & 15)};
        }
        return c;
    };
    SkinningChannelGLES indices = fromLayout(kSkinChannelBoneIndices), weights = fromLayout(kSkinChannelBoneWeights);
    if (influenceStream)
    {
        // The influence stream: weights first, then 32-bit indices.
        if (streamCount < 2)
            return false;
        const uint8_t n = uint8_t(bonesPerVertex == 4 ? 4 : bonesPerVertex == 2 ? 2 : 1);
        // With four bones the weights take bytes 0 to 15 and the indices start at 16; with two the
        // indices start at 8. With one there are no weights and the index comes first.
        indices = {1, uint8_t(n == 1 ? 0 : n * 4), kSkinVertexFormatSInt32, n};
        weights = n == 1 ? SkinningChannelGLES() : SkinningChannelGLES{1, 0, kSkinVertexFormatFloat32, n};
    }
    // The flag lies above the low four bits, so masking with 15 still gives the component count.
    indices.dimension |= kSkinChannelIntegersAsFloats;
    // The shader's inputs in location order, and the slots that take
    // consecutive locations when the job binds them (channel order).
    SkinningChannelGLES inputs[5];
    int inputCount = 0;
    inputs[inputCount++] = fromLayout(0);
    if (flags & kSkinOutputNormal)
        inputs[inputCount++] = fromLayout(1);
    inputs[inputCount++] = indices;
    if (bonesPerVertex > 1)
        inputs[inputCount++] = weights;
    if (flags & kSkinOutputTangent)
        inputs[inputCount++] = fromLayout(2);
    // The two lists differ in order on purpose of matching locations. With normal, tangent and
    // four bones the inputs are position, normal, indices, weights, tangent and the slots 0, 1, 2,
    // 5, 6, so the indices go into slot 2 and the tangent into slot 6. BindSourceChannels then
    // numbers the slots 0 to 4, as the shader expects.
    int slots[5];
    int slotCount = 0;
    slots[slotCount++] = 0;
    if (flags & kSkinOutputNormal)
        slots[slotCount++] = 1;
    if (flags & kSkinOutputTangent)
        slots[slotCount++] = 2;
    slots[slotCount++] = 5;
    if (bonesPerVertex > 1)
        slots[slotCount++] = 6;
    for (int k = 0; k < inputCount; ++k)
    {
        // An input without components, or from a stream that was not passed in, rejects the whole
        // source.
        if ((inputs[k].dimension & 15) == 0 || inputs[k].stream >= streamCount)
            return false;
        out.channels[slots[k]] = inputs[k];
    }
    return true;
}

void ReleaseSkinningPrograms(CallLayerGLES& layer)
{
    if (s_FragmentShader != 0)
        DeleteShader(layer, s_FragmentShader);
    // Reset so that the next BuildProgram compiles the shared shader again.
    s_FragmentShader = 0;
    for (auto& [key, entry] : Programs())
    {
        DeleteProgram(layer, entry.program);
        DeleteShader(layer, entry.vertexShader);
    }
    Programs().clear();
    // Pending jobs hold copies of the program entries deleted above, so they are dropped without
    // being drawn.
    Jobs().clear();
}

size_t GetSkinningProgramCount()
{
    return Programs().size();
}
