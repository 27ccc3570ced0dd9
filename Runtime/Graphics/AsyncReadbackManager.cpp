/*
 * Copies GPU buffers and texture regions into CPU blocks, using nodes that move between three
 * lists. A request takes a node from m_Free or makes one, puts it in m_Pending and passes it to
 * the device. Update polls it, moves it to m_Completed once it is no longer in flight and calls
 * its callback; the next Update recycles it into m_Free. Recycling raises the node's version,
 * which is how GetData tells an old handle from a live one. The lists have no lock, so calls must
 * not overlap.
 */
#include "Runtime/Graphics/AsyncReadbackManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
constexpr uint32_t kStatusInFlight = 1;
AsyncReadbackManager* s_Manager = nullptr;

// Takes texture format numbers, not graphics formats. Both ends of each range belong to it, so 12
// is refused and 13 is not.
bool IsCompressedReadbackFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 34) || (format >= 41 && format <= 59) ||
           format == 64 || format == 65;
}

bool WantsSRGB(const Texture* texture)
{
    return GetActiveColorSpace() == 1 && texture->GetStoredColorSpace() == 1;
}
}

int32_t GetReadbackTextureFormat(const Texture* texture)
{
    if (texture != nullptr && texture->Is<RenderTexture>())
    {
        // The resolved color format goes through a graphics format to reach the texture format
        // numbers that the compressed check works on.
        const RenderTexture* rt = static_cast<const RenderTexture*>(texture);
        const int32_t linear = GetRenderTextureGraphicsFormat(rt->GetResolvedColorFormat(), false);
        const int32_t srgb = GetRenderTextureGraphicsFormat(rt->GetResolvedColorFormat(), true);
        return GetTextureFormatOfGraphicsFormat(WantsSRGB(texture) ? srgb : linear);
    }
    return GetCopyTextureFormat(texture);
}

// Flush moves pending and completed nodes into m_Free, so the loop after it reaches them all.
// Callbacks still set are dropped without being called.
AsyncReadbackManager::~AsyncReadbackManager()
{
    Flush();
    for (AsyncReadbackNode* node : m_Free)
        delete node;
    m_Free.clear();
}

AsyncReadbackNode* AsyncReadbackManager::TakeNode(uint32_t size)
{
    AsyncReadbackNode* node = nullptr;
    if (!m_Free.empty())
    {
        node = m_Free.back();
        m_Free.pop_back();
    }
    else
        node = new AsyncReadbackNode();
    node->size = size;
    // Sizes up to 64 bytes use the node's own block; from 65 bytes on the block is allocated.
    // Recycle compares data with inlineBlock to know whether there is something to free.
    node->data = size <= sizeof(node->inlineBlock)
                     ? node->inlineBlock
                     : static_cast<uint8_t*>(AllocateWithLabel(size, kMemTempBackgroundJobAlloc, 16));
    if (GfxDevice* device = GetGfxDevicePtr())
        node->deviceData = device->CreateAsyncReadbackData();
    return node;
}

// Ends a request and makes its node reusable. Raising the version ends the handles given out for
// it: one with version 3 no longer matches once the node is at 4.
void AsyncReadbackManager::Recycle(AsyncReadbackNode* node)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && node->deviceData != nullptr)
    {
        // The device may still be writing into the block: wait before it goes.
        if (node->deviceData->status == kStatusInFlight)
            device->UpdateAsyncReadback(&node->request, true);
        device->DeleteAsyncReadbackData(node->deviceData);
    }
    node->deviceData = nullptr;
    if (node->data != nullptr && node->data != node->inlineBlock)
        FreeWithLabel(node->data, kMemTempBackgroundJobAlloc);
    node->data = nullptr;
    node->request = AsyncReadbackRequest();
    node->size = node->layerSize = 0;
    ++node->version;
    node->callback = nullptr;
    node->userData = nullptr;
    m_Free.push_back(node);
}

// The node becomes pending even without device data, so the caller still gets a handle and the
// next Update completes it and calls its callback.
AsyncReadbackNode* AsyncReadbackManager::TakePendingNode(uint32_t size)
{
    AsyncReadbackNode* node = TakeNode(size);
    m_Pending.push_back(node);
    if (node->deviceData == nullptr)
        ErrorString("AsyncGPUReadback - Buffer has been disposed");
    return node;
}

AsyncReadbackHandle AsyncReadbackManager::RequestBuffer(ComputeBuffer* buffer, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr)
    {
        ErrorString("AsyncGPUReadback - ComputeBuffer is NULL");
        return {};
    }
    if (!buffer->IsLive())
    {
        ErrorString("AsyncGPUReadback - ComputeBufferID is invalid");
        return {};
    }
    const uint64_t bytes = buffer->GetCount() * buffer->GetStride();
    // The sum is done in 64 bits, so a large size plus offset cannot wrap round and pass. A buffer
    // of 1600 bytes takes offset 1536 with size 64, but not with size 80 (1616).
    if (size == 0 || bytes < (uint64_t)size + offset)
    {
        ErrorString(FormatString("AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u", offset,
                                 size, (uint32_t)bytes));
        return {};
    }
    AsyncReadbackNode* node = TakePendingNode(size);
    const AsyncReadbackHandle handle{node, node->version};
    if (node->deviceData == nullptr)
        return handle;
    AsyncReadbackRequest& r = node->request;
    r.resourceID = buffer->GetBufferID();
    r.destination = node->data;
    r.graphicsFormat = 0;
    r.kind = 0;
    // A buffer region uses x as the byte offset and width as the byte count. y, z and mip keep the
    // defaults that a new or recycled request has.
    r.x = (int32_t)offset;
    r.width = (int32_t)size;
    r.height = 1;
    r.depth = 1;
    r.data = node->deviceData;
    node->layerSize = size;
    GetGfxDevice().RequestAsyncReadback(&r, node->deviceData);
    return handle;
}

AsyncReadbackHandle AsyncReadbackManager::RequestTexture(Texture* texture, int32_t mip, int32_t x, int32_t width, int32_t y,
                                                        int32_t height, int32_t z, int32_t depth, int32_t textureFormat)
{
    if (texture == nullptr)
    {
        ErrorString("AsyncGPUReadback - Texture is NULL");
        return {};
    }
    if (texture->GetTextureID().m_ID == 0)
    {
        ErrorString("AsyncGPUReadback - TextureID is invalid");
        return {};
    }
    if (IsCompressedReadbackFormat(GetReadbackTextureFormat(texture)))
    {
        ErrorString("AsyncGPUReadback - Compressed texture format is not supported");
        return {};
    }
    if (mip < 0 || mip >= texture->GetMipmapCount())
    {
        ErrorString(FormatString("AsyncGPUReadback - Invalid mipIndex: %u", (uint32_t)mip));
        return {};
    }
    if (width == 0 || height == 0 || depth == 0)
    {
        ErrorString("AsyncGPUReadback - width, height and depth cannot be 0");
        return {};
    }
    const int32_t mipWidth = std::max(texture->GetGPUWidth() >> mip, 1);
    const int32_t mipHeight = std::max(texture->GetGPUHeight() >> mip, 1);
    // Only dimension 3 loses slices with the mip: 64 slices at mip 2 are 16, while another
    // dimension with 64 slices keeps all 64.
    const int32_t slices = texture->GetDimension() == 3 ? std::max(texture->GetSliceCount() >> mip, 1) : texture->GetSliceCount();
    if (x < 0 || y < 0 || z < 0 || width < 0 || height < 0 || depth < 0 || mipWidth < x + width || mipHeight < y + height ||
        slices < z + depth)
    {
        ErrorString(FormatString("AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst dim:(%u,%u,%u) src dim:(%u,%u,%u)",
                                 (uint32_t)x, (uint32_t)y, (uint32_t)z, (uint32_t)width, (uint32_t)height, (uint32_t)depth,
                                 (uint32_t)mipWidth, (uint32_t)mipHeight, (uint32_t)slices));
        return {};
    }
    const uint64_t size = ComputeTextureSize(width, height, textureFormat) * (uint64_t)depth;
    AsyncReadbackNode* node = TakePendingNode((uint32_t)size);
    const AsyncReadbackHandle handle{node, node->version};
    if (node->deviceData == nullptr)
        return handle;
    const int32_t dimension = texture->GetDimension();
    if (dimension < 2 || dimension > 6)
    {
        ErrorString(FormatString("AsyncGPUReadback - Invalid texture dimension: %d", dimension));
        return handle;
    }
    AsyncReadbackRequest& r = node->request;
    r.resourceID = texture->GetTextureID().m_ID;
    r.destination = node->data;
    r.graphicsFormat = GetGraphicsFormat(textureFormat, WantsSRGB(texture));
    // Dimensions 2 to 6 become kinds 1 to 5; kind 0 is the buffer request.
    r.kind = dimension - 1;
    r.x = x;
    r.y = y;
    r.z = z;
    r.width = width;
    r.height = height;
    r.depth = depth;
    r.mip = mip;
    r.data = node->deviceData;
    // The earlier check was on the texture's own format; this one is on the format the caller
    // asked for. The handle is returned, but nothing is sent to the device and layerSize stays 0.
    if (r.graphicsFormat == 0 || IsCompressedFormat(r.graphicsFormat))
        return handle;
    // With 64-byte slices and a depth of 3, size is 192 and layerSize 64.
    node->layerSize = (uint32_t)(size / (uint64_t)depth);
    GetGfxDevice().RequestAsyncReadback(&r, node->deviceData);
    return handle;
}

uint32_t AsyncReadbackManager::GetStatus(const AsyncReadbackNode* node) const
{
    return node != nullptr && node->deviceData != nullptr ? node->deviceData->status : GfxAsyncReadbackData::kStatusUnset;
}

// Nodes are deleted only with the manager, so the version of a recycled node can still be read
// while the manager exists. The status is not looked at: the pointer is also returned while the
// request is in flight.
const uint8_t* AsyncReadbackManager::GetData(AsyncReadbackHandle request) const
{
    if (request.node == nullptr || request.node->version != request.version)
        return nullptr;
    return request.node->data;
}

void AsyncReadbackManager::Invoke(AsyncReadbackNode* node)
{
    AsyncReadbackCallback callback = node->callback;
    void* userData = node->userData;
    // Cleared before the call, so a callback runs once per SetCallback and may set a new one,
    // which is then called at once because the node is no longer pending.
    node->callback = nullptr;
    node->userData = nullptr;
    if (callback != nullptr)
        callback(userData, AsyncReadbackHandle{node, node->version});
}

void AsyncReadbackManager::SetCallback(AsyncReadbackNode* node, AsyncReadbackCallback callback, void* userData)
{
    if (node == nullptr)
        return;
    node->callback = callback;
    node->userData = userData;
    if (std::find(m_Pending.begin(), m_Pending.end(), node) == m_Pending.end())
        Invoke(node);
}

void AsyncReadbackManager::Update()
{
    if (m_Pending.empty() && m_Completed.empty())
        return;
    // What completed last frame has been seen by its callback.
    std::vector<AsyncReadbackNode*> completed;
    completed.swap(m_Completed);
    for (AsyncReadbackNode* node : completed)
        Recycle(node);
    GfxDevice* device = GetGfxDevicePtr();
    std::vector<AsyncReadbackNode*> stillPending;
    for (AsyncReadbackNode* node : m_Pending)
    {
        // The status is read again after the poll, because the poll can change it. Without a
        // device, a request in flight stays pending.
        if (device != nullptr && node->deviceData != nullptr && node->deviceData->status == kStatusInFlight)
            device->UpdateAsyncReadback(&node->request, false);
        if (node->deviceData != nullptr && node->deviceData->status == kStatusInFlight)
            stillPending.push_back(node);
        else
            m_Completed.push_back(node);
    }
    m_Pending.swap(stillPending);
    // The copy keeps the loop valid when a callback changes m_Completed, for example through
    // Flush. Requests made by a callback go to m_Pending, which is already settled for this
    // update.
    const std::vector<AsyncReadbackNode*> toCall = m_Completed;
    for (AsyncReadbackNode* node : toCall)
        Invoke(node);
}

void AsyncReadbackManager::Flush()
{
    std::vector<AsyncReadbackNode*> nodes;
    nodes.swap(m_Completed);
    nodes.insert(nodes.end(), m_Pending.begin(), m_Pending.end());
    m_Pending.clear();
    for (AsyncReadbackNode* node : nodes)
        Recycle(node);
}

AsyncReadbackManager& GetAsyncReadbackManager()
{
    if (s_Manager == nullptr)
        InitializeAsyncReadbackManager();
    return *s_Manager;
}

void InitializeAsyncReadbackManager()
{
    if (s_Manager == nullptr)
        s_Manager = new AsyncReadbackManager();
}

void CleanupAsyncReadbackManager()
{
    // The destructor's flush needs the graphics device to exist still, because Recycle waits for
    // requests and deletes their device data only through it.
    delete s_Manager;
    s_Manager = nullptr;
}

void UpdateAsyncReadbackManager()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}
