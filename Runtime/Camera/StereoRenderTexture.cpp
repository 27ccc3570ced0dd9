/*
 * Borrows one or two temporary textures from the shared pool and returns them on Release or
 * destruction, with m_Allocated deciding which calls are valid.
 */
#include "Runtime/Camera/StereoRenderTexture.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/LogAssert.h"

StereoRenderTexture::~StereoRenderTexture()
{
    if (m_Allocated != 0)
        ReturnToPool();
}

void StereoRenderTexture::Allocate(RenderTextureDesc& desc)
{
    if (m_Allocated != 0)
    {
        ErrorString("StereoRenderTexture already allocated.");
        return;
    }
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    m_Left = pool.GetTempBuffer(desc);
    m_Right = desc.vrUsage == 1 ? pool.GetTempBuffer(desc) : nullptr;
    // Set whatever the pool returned, so IsAllocated can be true while IsNull is too.
    m_Allocated = 1;
}

void StereoRenderTexture::Release()
{
    if (m_Allocated == 0)
    {
        ErrorString("Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    ReturnToPool();
}

void StereoRenderTexture::ReturnToPool()
{
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    if (m_Left != nullptr)
        pool.ReleaseTempBuffer(m_Left);
    if (m_Right != nullptr)
        pool.ReleaseTempBuffer(m_Right);
    // Clearing all three lets Allocate run again and keeps the destructor from returning the
    // textures twice.
    m_Left = m_Right = nullptr;
    m_Allocated = 0;
}
