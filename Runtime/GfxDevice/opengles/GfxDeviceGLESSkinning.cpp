// The device's GPU-skinning operations, forwarded to the transform-feedback
// skinning of SkinningGLES.

#include <algorithm>

#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
    // A null handle stays null through the cast, so callers can test the result instead of the
    // argument.
    TransformFeedbackSkinPoseBuffer* AsPoseGLES(GPUSkinPoseBuffer* pose) { return reinterpret_cast<TransformFeedbackSkinPoseBuffer*>(pose); }
}

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    const uint32_t bits = GetGraphicsCaps().gpuSkinningCaps;
    // The transform-feedback pose is made only if GPU skinning is available and the compute path
    // is not chosen. Callers get null otherwise.
    if ((bits & kGPUSkinningAvailable) == 0 || (bits & kGPUSkinningCompute) != 0)
        return nullptr;
    TransformFeedbackSkinPoseBuffer* pose = NewGLESObject<TransformFeedbackSkinPoseBuffer>();
    // The list lets ForgetSkinPoseObjects reach the poses later; DeleteGPUSkinPoseBuffer takes
    // them out again.
    m_SkinPoses.push_back(pose);
    return reinterpret_cast<GPUSkinPoseBuffer*>(pose);
}

void GfxDeviceGLES::ForgetSkinPoseObjects()
{
    // The poses stay allocated and listed, so handles held by callers remain valid.
    for (TransformFeedbackSkinPoseBuffer* pose : m_SkinPoses)
        ForgetSkinPose(*pose);
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    TransformFeedbackSkinPoseBuffer* pose = AsPoseGLES(poseBuffer);
    if (pose == nullptr)
        return;
    // Removed from the list before it is destroyed, so ForgetSkinPoseObjects cannot reach freed
    // memory.
    m_SkinPoses.erase(std::remove(m_SkinPoses.begin(), m_SkinPoses.end(), pose), m_SkinPoses.end());
    DestroySkinPose(m_Layer, *pose);
    DeleteGLESObject(pose);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, SkinPoseData* pose)
{
    if (pose == nullptr)
        return;
    // Complete has to come before the matrices are read, and Release after the upload. Release
    // also runs when the upload is skipped, so the caller's data is let go in either case.
    pose->Complete();
    if (poseBuffer != nullptr && pose->matrices != nullptr && pose->boneCount != 0)
        UpdateSkinPose(m_Layer, *AsPoseGLES(poseBuffer), pose->matrices[0].m_Data, uint32_t(pose->boneCount));
    pose->Release();
}

void GfxDeviceGLES::SkinOnGPU(const GPUSkinningInfo& info)
{
    TransformFeedbackSkinPoseBuffer* pose = AsPoseGLES(info.poseBuffer);
    BufferGLES* output = AsBufferGLES(info.output);
    // A pose never uploaded has no matrices to skin with; what the pass
    // queued before still runs at its end.
    if (pose == nullptr || pose->method == nullptr || output == nullptr || info.vertexCount == 0)
    {
        // The last mesh of a pass closes it even when that mesh is skipped; without this, the work
        // queued by earlier meshes would not run here.
        if (info.last)
            RunSkinningPass();
        return;
    }
    uint32_t buffers[4] = {};
    int strides[4] = {};
    // Clamped to 0 to 4 because the two arrays above hold four entries; a count of 6 uses the
    // first four streams.
    const int32_t count = info.streamCount < 0 ? 0 : info.streamCount > 4 ? 4 : info.streamCount;
    for (int32_t i = 0; i < count; ++i)
    {
        BufferGLES* source = AsBufferGLES(info.streams[i].buffer);
        if (source != nullptr && source->buffer != nullptr)
        {
            buffers[i] = source->buffer->GetName();
            source->buffer->MarkUsed();
        }
        // A stream without storage keeps the buffer name 0 but still records its stride.
        strides[i] = int(info.streams[i].stride);
    }
    const VertexDeclarationGLES* declaration = AsDeclarationGLES(info.declaration);
    SkinningSourceGLES source;
    // Three bones per vertex are skinned as four; other counts pass through unchanged.
    const int bones = info.bonesPerVertex == 3 ? 4 : int(info.bonesPerVertex);
    if (!MakeSkinningSource(declaration != nullptr ? &declaration->channels : nullptr, buffers, strides, count, bones,
                            info.channelFlags & 7u, info.sourceSkin != nullptr, source))
    {
        if (info.last)
            RunSkinningPass();
        return;
    }
    // The feedback writes storage the GPU is not reading any more.
    EnsureStorage(*output, output->size);
    // Transform feedback writes into existing storage and cannot allocate it, so the data store
    // must exist before the pass runs.
    if (!output->buffer->IsAllocated())
        output->buffer->EnsureSize(output->size);
    // This only queues the work. The GL name is taken after EnsureStorage, which may have swapped
    // the storage, and that storage must stay in place until RunSkinningPass.
    QueueSkinning(m_Layer, source, *pose, output->buffer->GetName(), int(info.vertexCount), bones, info.channelFlags & 7u, false);
    output->buffer->MarkWritten();
    if (info.last)
        RunSkinningPass();
}

void GfxDeviceGLES::RunSkinningPass()
{
    const GLContextObject draw = m_Layer.GetFramebufferBinding(0), read = m_Layer.GetFramebufferBinding(1);
    // GL rejects draws while the bound framebuffer is incomplete, and skinning runs as draws. A
    // complete one is left bound; otherwise a 1x1 framebuffer stands in for the pass.
    const bool complete = m_Layer.api.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete)
    {
        // Framebuffer objects are not shared between GL contexts, so one made in another context
        // cannot be bound here and is made anew.
        if (m_SkinningFramebuffer.name != 0 && m_SkinningFramebuffer.context != m_Layer.GetCurrentContextHandle())
            ReleaseSkinningFramebuffer();
        if (m_SkinningFramebuffer.name == 0)
        {
            m_SkinningFramebuffer = m_Layer.GenFramebuffer();
            m_Layer.api.glGenRenderbuffers(1, &m_SkinningRenderbuffer);
            m_Layer.api.glBindRenderbuffer(GL_RENDERBUFFER, m_SkinningRenderbuffer);
            m_Layer.api.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
            // The attach call below acts on the bound framebuffer, so binding comes first.
            m_Layer.BindFramebufferBoth(m_SkinningFramebuffer);
            m_Layer.api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_SkinningRenderbuffer);
        }
        m_Layer.BindFramebufferBoth(m_SkinningFramebuffer);
    }
    FlushSkinning(m_Layer);
    if (!complete)
    {
        // Puts back the draw and read bindings saved at the top, which may be two different
        // framebuffers.
        m_Layer.BindFramebuffer(0, draw);
        m_Layer.BindFramebuffer(1, read);
    }
}

void GfxDeviceGLES::ReleaseSkinningFramebuffer()
{
    if (m_SkinningFramebuffer.name == 0)
        return;
    // GL names are deleted only in the context that made the framebuffer. In another context the
    // same number could belong to a different framebuffer, so the names are just forgotten.
    if (m_SkinningFramebuffer.context == m_Layer.GetCurrentContextHandle())
    {
        m_Layer.DeleteFramebuffer(m_SkinningFramebuffer, GLContextObject{0, m_Layer.GetCurrentContextHandle()});
        m_Layer.api.glDeleteRenderbuffers(1, &m_SkinningRenderbuffer);
    }
    // A name of 0 is what RunSkinningPass takes as the sign to create the framebuffer again.
    m_SkinningFramebuffer = GLContextObject{0, 0};
    m_SkinningRenderbuffer = 0;
}
