#pragma once

// GPU skinning through transform feedback: a generated vertex shader reads
// the source vertices and the bone matrices and writes skinned positions
// (and normals and tangents) into a destination buffer, with rasterisation
// off. Bone matrices reach the shader as a uniform array, a uniform buffer
// or a float texture, chosen by bone count. Requests queue and run together
// on a flush, batched per program.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

class DataBufferGLES;
struct GraphicsCaps;

enum SkinPoseMethodKindGLES
{
    kSkinPoseUniforms = 0,
    kSkinPoseUniformBuffer = 1,
    kSkinPoseTexture = 2,
};

class SkinPoseMethodGLES
{
public:
    explicit SkinPoseMethodGLES(int kind) : m_Kind(kind) {}
    virtual ~SkinPoseMethodGLES() = default;
    virtual float* BeginWrite(CallLayerGLES& layer, int floatCount) = 0;
    virtual void EndWrite(CallLayerGLES& layer) = 0;
    virtual void Apply(CallLayerGLES& layer, int locationOrBlock) = 0;
    virtual void AfterDraw(CallLayerGLES& layer) = 0;
    virtual bool Fits(const GraphicsCaps& caps, uint32_t boneCount) const = 0;
    // Frees the GL objects; the destructor runs without a context.
    virtual void Release(CallLayerGLES&) {}
    int GetKind() const { return m_Kind; }

private:
    int m_Kind;
};

struct TransformFeedbackSkinPoseBuffer
{
    // Always a multiple of 8.
    uint32_t boneCount = 0;
    SkinPoseMethodGLES* method = nullptr;
};

uint32_t RoundSkinBoneCount(uint32_t boneCount);
// The method kind that serves a stored bone count.
int ChooseSkinPoseMethod(const GraphicsCaps& caps, uint32_t boneCount);

// Bone matrices are 4 x 4, 16 floats each stored by columns.
void UpdateSkinPose(CallLayerGLES& layer, TransformFeedbackSkinPoseBuffer& pose, const float* boneMatrices, uint32_t boneCount);
void DestroySkinPose(CallLayerGLES& layer, TransformFeedbackSkinPoseBuffer& pose);
// After the context was lost: frees the pose's record without touching GL
// (its objects went with the context); the next upload makes it again.
void ForgetSkinPose(TransformFeedbackSkinPoseBuffer& pose);

// Where each channel of a source vertex lies: stream, byte offset, vertex
// format and dimension, as for draws (a zero entry is absent). The shader
// reads every input as floats: a dimension with kSkinChannelIntegersAsFloats
// converts an integer format (bone indices) instead of reading it as integers.
struct SkinningChannelGLES
{
    uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
};
inline constexpr uint8_t kSkinChannelIntegersAsFloats = 0x10;
struct SkinningStreamGLES
{
    uint32_t buffer = 0;
    int stride = 0;
};
struct SkinningSourceGLES
{
    SkinningStreamGLES streams[4];
    int streamCount = 0;
    SkinningChannelGLES channels[14];
};

inline constexpr uint32_t kSkinOutputPosition = 1, kSkinOutputNormal = 2, kSkinOutputTangent = 4;

std::string MakeSkinningVertexText(bool es, uint32_t channelFlags, int bonesPerVertex, int methodKind, uint32_t boneCount);

// Queues one request; with flush set runs every queued one. The destination
// buffer must hold vertexCount outputs.
void QueueSkinning(CallLayerGLES& layer, const SkinningSourceGLES& source, TransformFeedbackSkinPoseBuffer& pose,
                   uint32_t destinationBuffer, int vertexCount, int bonesPerVertex, uint32_t channelFlags, bool flush);
// The job source of a device skinning request: the mesh's channels from the
// layout (streams and channels as for draws); the bone channels from the
// layout too, or with influenceStream from stream 1, laid out as
// Mesh::GetSkinInfluenceBuffer keeps them (one bone: the index; two: two
// weights, two indices; four: four weights, four indices). Each input goes to
// the slot whose attribute location the generated shader declares it at.
// False when a stream has no buffer or an input is missing.
struct VertexLayoutGLES;
bool MakeSkinningSource(const VertexLayoutGLES* layout, const uint32_t* streamBuffers, const int* streamStrides, int streamCount,
                        int bonesPerVertex, uint32_t channelFlags, bool influenceStream, SkinningSourceGLES& out);
// Runs what is queued (a final request that could not be queued).
void FlushSkinning(CallLayerGLES& layer);
// Deletes the shared fragment shader and every cached program.
void ReleaseSkinningPrograms(CallLayerGLES& layer);
size_t GetSkinningProgramCount();
