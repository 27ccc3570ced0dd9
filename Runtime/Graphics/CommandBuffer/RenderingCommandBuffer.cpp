/*
 * Keeps a recorded command stream together with the objects it refers to, and manages their shared
 * lifetime by reference counting. Property sheets and fences are held by counted references, while
 * the other lists are copied and cleared as plain elements. Clear gives everything back and also
 * serves as the destructor's body, so a new kind of held reference has to be released there and
 * taken again in Duplicate.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GPUFencePool.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label, const char* name)
    : m_Label(label), m_Stream(label), m_PropertySheets(label), m_DrawEntries(label), m_Textures(label),
      m_Materials(label), m_RenderTextures(label), m_Name(name), m_GPUFences(label), m_Handles(label),
      m_NativeCallbacks(label)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer() { Clear(); }

// Pairs placement new with labelled memory, so the object must end through Release and not through
// delete. A null name becomes an empty string.
RenderingCommandBuffer* RenderingCommandBuffer::Create(MemLabelId label, const char* name)
{
    void* memory = AllocateWithLabel(sizeof(RenderingCommandBuffer), label, alignof(RenderingCommandBuffer));
    return new (memory) RenderingCommandBuffer(label, name != nullptr ? name : "");
}

RenderingCommandBuffer* RenderingCommandBuffer::Duplicate(const RenderingCommandBuffer& source, MemLabelId label)
{
    RenderingCommandBuffer* copy = Create(label, source.m_Name.c_str());
    copy->m_Stream.assign(source.m_Stream.begin(), source.m_Stream.end());
    // Goes through AddPropertySheet so the copy takes its own references. Null entries are copied
    // too: a source list of A, null, B keeps B at index 2, where the copied stream expects it.
    for (ShaderPropertySheet* sheet : source.m_PropertySheets)
        copy->AddPropertySheet(sheet);
    copy->m_DrawEntries.assign(source.m_DrawEntries.begin(), source.m_DrawEntries.end());
    copy->m_Textures.assign(source.m_Textures.begin(), source.m_Textures.end());
    copy->m_Materials.assign(source.m_Materials.begin(), source.m_Materials.end());
    copy->m_RenderTextures.assign(source.m_RenderTextures.begin(), source.m_RenderTextures.end());
    for (GPUFence* fence : source.m_GPUFences)
        copy->AddGPUFence(fence);
    copy->m_NativeCallbacks.assign(source.m_NativeCallbacks.begin(), source.m_NativeCallbacks.end());
    copy->m_Cleared = source.m_Cleared;
    copy->m_Flags = source.m_Flags;
    return copy;
}

void RenderingCommandBuffer::Release()
{
    // fetch_sub returns the count before the decrement, so with two holders the first sees 2 and
    // leaves, and the second sees 1 and destroys. The acquire-release order makes the other
    // holders' writes visible before destruction.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is read first because the member is gone once the destructor has run.
    const MemLabelId label = m_Label;
    this->~RenderingCommandBuffer();
    FreeWithLabel(this, label);
}

void RenderingCommandBuffer::Clear()
{
    m_Stream.clear();
    m_DrawEntries.clear();
    m_Textures.clear();
    m_Materials.clear();
    m_RenderTextures.clear();
    for (ShaderPropertySheet* sheet : m_PropertySheets)
        if (sheet != nullptr)
            sheet->Release();
    m_PropertySheets.clear();
    ReleaseGPUFences();
    ReleaseHandles();
    m_NativeCallbacks.clear();
    m_Cleared = 1;
}

// Returns the new entry's index. Adding the same sheet twice makes two entries with two
// references, which Clear releases one by one.
int32_t RenderingCommandBuffer::AddPropertySheet(ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddRef();
    m_PropertySheets.push_back(sheet);
    return int32_t(m_PropertySheets.size() - 1);
}

void RenderingCommandBuffer::AddNativeCallback(const void* callback)
{
    if (!HoldsNativeCallback(callback))
        m_NativeCallbacks.push_back(callback);
}

bool RenderingCommandBuffer::HoldsNativeCallback(const void* callback) const
{
    if (callback == nullptr)
        return false;
    for (const void* held : m_NativeCallbacks)
        if (held == callback)
            return true;
    return false;
}

// The buffer holds a reference to each fence its stream names, until it is
// cleared or destroyed.
void RenderingCommandBuffer::AddGPUFence(GPUFence* fence)
{
    // A fence named several times in the stream is listed and counted once, matching the single
    // release per entry in ReleaseGPUFences.
    if (fence == nullptr || HoldsGPUFence(fence))
        return;
    // Relaxed order is enough for an increment, provided the caller's own reference keeps the
    // fence alive during the call.
    fence->referenceCount.fetch_add(1, std::memory_order_relaxed);
    m_GPUFences.push_back(fence);
}

bool RenderingCommandBuffer::HoldsGPUFence(const GPUFence* fence) const
{
    for (const GPUFence* held : m_GPUFences)
        if (held == fence)
            return true;
    return false;
}

void RenderingCommandBuffer::ReleaseGPUFences()
{
    for (GPUFence* fence : m_GPUFences)
        fence->Release();
    // Emptying the list keeps a later Clear, such as the destructor's, from releasing the same
    // fences twice.
    m_GPUFences.clear();
}

void RenderingCommandBuffer::ReleaseHandles() { m_Handles.clear(); }
