#include "Runtime/GfxDevice/GfxDeviceResources.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/ScaledSurfaceRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"

// The texture id pool.

TextureIDPool::TextureIDPool(uint32_t firstID, uint32_t reuseDelay)
    : m_FirstID(firstID)
    , m_ReuseDelay(reuseDelay)
    , m_Freed(kMemGfxDevice)
{
}

TextureID TextureIDPool::Allocate()
{
    m_Lock.Lock();
    uint32_t index;
    if (m_Freed.size() - m_Head > m_ReuseDelay)
    {
        index = m_Freed[m_Head++];
        // The consumed front is dropped once it is most of the buffer.
        if (m_Head >= 4096 && m_Head * 2 >= m_Freed.size())
        {
            const size_t rest = m_Freed.size() - m_Head;
            std::memmove(m_Freed.data(), m_Freed.data() + m_Head, rest * sizeof(uint32_t));
            m_Freed.resize_uninitialized(rest);
            m_Head = 0;
        }
    }
    else
        index = m_NextIndex++;
    m_Lock.Unlock();
    return TextureID(index + m_FirstID);
}

void TextureIDPool::Free(TextureID id)
{
    if (id.m_ID == 0)
        return;
    m_Lock.Lock();
    m_Freed.push_back(id.m_ID - m_FirstID);
    m_Lock.Unlock();
}

uint32_t TextureIDPool::GetWaitingCount()
{
    m_Lock.Lock();
    const uint32_t count = (uint32_t)(m_Freed.size() - m_Head);
    m_Lock.Unlock();
    return count;
}

namespace
{
    // The pool lives in static storage: it is made before any device exists
    // and ids may be freed from any thread until the process goes.
    alignas(TextureIDPool) unsigned char s_PoolStorage[sizeof(TextureIDPool)];
    TextureIDPool* s_Pool = nullptr;
    InitCleanupNode s_PoolNode;

    void CreateTextureIDPool(void*)
    {
        if (s_Pool == nullptr)
            s_Pool = new (s_PoolStorage) TextureIDPool();
    }
    void DestroyTextureIDPool(void*)
    {
        if (s_Pool != nullptr)
            s_Pool->~TextureIDPool();
        s_Pool = nullptr;
    }

    struct RegisterPool
    {
        RegisterPool()
        {
            CreateTextureIDPool(nullptr);
            RegisterInitCleanupNode(&s_PoolNode, CreateTextureIDPool, DestroyTextureIDPool, kInitOrderSharedTable, nullptr);
        }
    } s_RegisterPool;

    std::atomic<uint32_t> s_LastBufferID{0};

    bool RegistersWithScaling(const RenderSurfaceBase& surface)
    {
        const uint32_t mask = surface.colorSurface ? 0x140u : 0x1140u;
        return (surface.flags & mask) == kSurfaceCreateDynamicScale;
    }

    uint32_t RecordSize(GfxDevice& device, bool color)
    {
        return std::max<uint32_t>(device.GetPlatformRenderSurfaceSize(color), (uint32_t)sizeof(RenderSurfaceBase));
    }

    RenderSurfaceBase* CreateSurface(GfxDevice& device, bool color, TextureID texture, const RenderSurfaceDesc& desc)
    {
        RenderSurfaceBase* surface = device.AllocRenderSurface(color);
        surface->textureID = texture;
        surface->width = (uint16_t)desc.width;
        surface->height = (uint16_t)desc.height;
        surface->scaledWidth = (uint16_t)desc.width;
        surface->scaledHeight = (uint16_t)desc.height;
        surface->depth = (uint16_t)desc.depth;
        surface->samples = (uint8_t)desc.samples;
        surface->flags = desc.flags;
        surface->dim = desc.dimension;
        surface->backBuffer = 0;
        if (desc.flags & kSurfaceCreateMemoryless)
        {
            surface->loadAction = kRenderBufferLoadDontCare;
            surface->storeAction = kRenderBufferStoreDontCare;
        }
        if (desc.flags & kSurfaceCreateMipmap)
            surface->mipCount = (uint8_t)CalculateSurfaceMipCount(desc.width, desc.height, desc.dimension == kTexDimension3D ? desc.depth : 1);
        const bool created = color ? device.CreateColorRenderSurfacePlatform(surface, desc.format)
                                   : device.CreateDepthRenderSurfacePlatform(surface, desc.format);
        if (!created)
            surface->flags |= kSurfaceCreateFailed;
        if (RegistersWithScaling(*surface))
            GetScaledSurfaceRegistry().AddSurface(surface);
        surface->loadAction = kRenderBufferLoadDontCare;
        return surface;
    }

    void StoreBackBuffer(GfxDevice& device, RenderSurfaceBase*& stored, const RenderSurfaceBase* given, bool color)
    {
        if (given == nullptr)
            return;
        if (stored == nullptr)
            stored = device.AllocRenderSurface(color);
        device.CopyRenderSurfaceDesc(stored, given);
        stored->backBuffer = 1;
    }
}

TextureIDPool& GetTextureIDPool()
{
    CreateTextureIDPool(nullptr);
    return *s_Pool;
}

// Render surfaces.

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    const uint32_t size = RecordSize(*this, color);
    void* memory = AllocateWithLabel(size, kMemGfxDevice, 16);
    std::memset(memory, 0, size);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(memory);
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    FreeWithLabel(surface, kMemGfxDevice);
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, const RenderSurfaceDesc* desc)
{
    return CreateSurface(*this, true, texture, *desc);
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, const RenderSurfaceDesc* desc)
{
    return CreateSurface(*this, false, texture, *desc);
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    GfxDevice* current = GetGfxDevicePtr();
    (current != nullptr ? current : this)->EndGeometryJobFrame();
    if ((surface->flags & kSurfaceCreateFailed) == 0 && RegistersWithScaling(*surface))
    {
        if (ScaledSurfaceRegistry* registry = GetScaledSurfaceRegistryIfExists())
            registry->RemoveSurface(surface, false);
    }
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    std::memcpy(destination, source, RecordSize(*this, source->colorSurface != 0));
}

RenderSurfaceBase* GfxDevice::CloneRenderSurface(TextureID texture, const RenderSurfaceBase* source)
{
    RenderSurfaceBase* surface = AllocRenderSurface(source->colorSurface != 0);
    CopyRenderSurfaceDesc(surface, source);
    const TextureID previous = surface->textureID;
    surface->textureID = texture;
    AliasRenderSurfacePlatform(surface, previous);
    if (RegistersWithScaling(*surface))
        GetScaledSurfaceRegistry().AddSurface(surface);
    return surface;
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    StoreBackBuffer(*this, m_BackBufferColor, color, true);
    StoreBackBuffer(*this, m_BackBufferDepth, depth, false);
}

// Identifiers.

TextureID GfxDevice::AllocateTextureID()
{
    return GetTextureIDPool().Allocate();
}

void GfxDevice::FreeTextureID(TextureID texture)
{
    if (texture.m_ID == 0)
        return;
    GetTextureIDPool().Free(texture);
}

// A texture made over a native one: the pair goes into the texture
// resource map (the devices that keep records of their own replace both).
void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    GetResourceIDMap().UpdateResource(texture.m_ID, reinterpret_cast<void*>(nativeTexture));
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    GetResourceIDMap().UpdateResource(texture.m_ID, nullptr);
}

TextureID GfxDevice::AllocateOwnedTextureID()
{
    const TextureID id = AllocateTextureID();
    m_OwnedTextureIDs.push_back(id);
    return id;
}

bool RefuseBufferSize(const char* deviceName, const GfxBufferDesc& desc, uint64_t limit)
{
    if (desc.size <= limit)
        return false;
    ErrorString(FormatString("%s: cannot create a buffer of %llu bytes; the largest it makes is %llu bytes", deviceName,
                             (unsigned long long)desc.size, (unsigned long long)limit));
    return true;
}

uint32_t GfxDevice::AllocateBufferID()
{
    return s_LastBufferID.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Readback.

GfxAsyncReadbackData* GfxDevice::CreateAsyncReadbackData()
{
    void* memory = AllocateWithLabel(sizeof(GfxAsyncReadbackData), GetMemLabel(), alignof(GfxAsyncReadbackData));
    return new (memory) GfxAsyncReadbackData();
}

void GfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    data->~GfxAsyncReadbackData();
    FreeWithLabel(data, GetMemLabel());
}

void GfxDevice::RequestAsyncReadback(AsyncReadbackRequest* request, GfxAsyncReadbackData* data)
{
    (void)data;
    if (request == nullptr)
        return;
    ErrorString("This GfxDevice does not support asynchronous readback");
    request->status = GfxAsyncReadbackData::kStatusUnset;
}

void GfxDevice::ReloadResources(uint32_t flags)
{
    // Modules with GPU resources of their own (font textures, cached text
    // meshes) let go of them before the reload and rebuild them after it.
    const bool reloadsResources = (flags & (4 | 1)) != 0;
    if (reloadsResources)
        GetGfxDeviceResourcesReleasingCallbacks().Invoke();
    const GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    if ((flags & 4) && slots.reloadAllTextures != nullptr)
        slots.reloadAllTextures();
    if (flags & 2)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & 1) && slots.recreateAllRenderTextures != nullptr)
        slots.recreateAllRenderTextures();
    if (reloadsResources)
        GetGfxDeviceResourcesRecreatedCallbacks().Invoke();
}

void GfxDevice::ReleaseDeviceResources()
{
    for (TextureID id : m_OwnedTextureIDs)
        GetTextureIDPool().Free(id);
    m_OwnedTextureIDs.clear_dealloc();
    if (m_RenderPass != nullptr)
    {
        m_RenderPass->~GfxRenderPassState();
        FreeWithLabel(m_RenderPass, kMemGfxDevice);
        m_RenderPass = nullptr;
    }
    // The stored back-buffer records are the base's own copies.
    if (m_BackBufferColor != nullptr)
        FreeWithLabel(m_BackBufferColor, kMemGfxDevice);
    if (m_BackBufferDepth != nullptr)
        FreeWithLabel(m_BackBufferDepth, kMemGfxDevice);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
}

// Utility functions.

int32_t GetGraphicsShaderLevelIndex(uint32_t caps)
{
    const auto all = [caps](uint32_t mask) { return (caps & mask) == mask; };
    int32_t level = (caps & 1) ? 0 : -1;
    if (all(0x21))
        level = 1;
    if (all(0xE3))
        level = 2;
    if (all(0xFEB))
        level = 3;
    if (all(0x1FEB))
        level = 4;
    if (all(0x13DFEB))
        level = 7;
    if (level <= 3 && all(0x10CFEB))
        level = 5;
    if (level <= 6 && all(0x131FEB))
        level = 6;
    if (level <= 6)
    {
        if (all(0x24000))
            level = 7;
        else
        {
            if (caps & 0x8)
                level = std::max(level, 2);
            if (caps & 0xC00)
                level = std::max(level, 3);
            if (caps & 0x1000)
                level = std::max(level, 4);
            if (caps & (0x4000 | 0x100000))
                level = std::max(level, 5);
            if (caps & 0x20000)
                level = std::max(level, 6);
            if (caps & 0x40000)
                level = 7;
        }
    }
    return level == -1 ? 2 : level;
}

int32_t GetGraphicsShaderLevel(uint32_t caps)
{
    static const int32_t kLevels[8] = {20, 25, 30, 35, 40, 45, 46, 50};
    return kLevels[GetGraphicsShaderLevelIndex(caps)];
}

int32_t ComputeMipSkip(int32_t requested, int32_t mipCount, int32_t width, int32_t height, bool keepOne)
{
    int32_t skip = requested;
    bool found = false;
    for (; skip >= 1; --skip)
    {
        if ((width >> skip) >= 8 && (height >> skip) >= 8)
        {
            found = true;
            break;
        }
    }
    if (!found)
        skip = 0;
    const int32_t start = (found && keepOne) ? skip - 1 : skip;
    int32_t index = std::min(mipCount - 1, start);
    int32_t w = std::max(width >> skip, 1);
    int32_t h = std::max(height >> skip, 1);
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    while (index < mipCount - 1 && (w > maxSize || h > maxSize))
    {
        ++index;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return index;
}

bool SkipMipsForLimit(int32_t requested, int32_t format, int32_t mipCount, uint32_t& byteOffset, int32_t& width,
                      int32_t& height, int32_t& outSkip, bool keepOne)
{
    const int32_t skip = ComputeMipSkip(requested, mipCount, width, height, keepOne);
    outSkip = skip;
    const auto sizeOf = GetGfxDeviceModuleSlots().computeTextureSize;
    for (int32_t i = 0; i < skip; ++i)
    {
        if (sizeOf != nullptr)
            byteOffset += sizeOf(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    return width <= maxSize && height <= maxSize;
}

int32_t GetUncompressedFallbackFormat(int32_t textureFormat)
{
    // 24 (half-float RGBA) decodes to 17 where the device samples its
    // graphics format, else everything decodes to 4 (RGBA32).
    if (textureFormat == 24 && GetGraphicsCaps().IsFormatSupported(48, 0, 0))
        return 17;
    return 4;
}

RectInt FitRectKeepAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    RectInt rect(0, 0, 0, 0);
    if (sourceWidth == 0 || sourceHeight == 0)
        return rect;
    const int64_t e = (int64_t)sourceWidth * targetHeight;
    const int64_t f = (int64_t)sourceHeight * targetWidth;
    if (e < f)
    {
        rect.width = (int32_t)(e / sourceHeight);
        rect.height = targetHeight;
        rect.x = (targetWidth - rect.width) / 2;
        rect.y = 0;
    }
    else
    {
        rect.width = targetWidth;
        rect.height = (int32_t)(f / sourceWidth);
        rect.x = 0;
        rect.y = (targetHeight - rect.height) / 2;
    }
    return rect;
}

void FlipRectForSurface(const RenderSurfaceBase* surface, RectInt& rect)
{
    if (surface == nullptr || (!surface->backBuffer && (surface->flags & kSurfaceCreateFlipped) == 0))
        return;
    const int32_t top = (int32_t)surface->height - rect.y;
    const int32_t bottom = top - rect.height;
    const int32_t y = std::max(0, std::min(top, bottom));
    rect.y = y;
    rect.height = std::max(0, std::max(top, bottom) - y);
}

int32_t CalculateSurfaceMipCount(int32_t width, int32_t height, int32_t depth)
{
    int32_t largest = std::max(std::max(width, height), depth);
    int32_t levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}
