#pragma once

// Reads a GPU buffer or a region of a texture back into CPU memory without stalling: a
// request is queued with the device, polled once per frame, and when it has
// completed its callback receives it. The request stays readable from its
// callback until the next update. Nodes are pooled and small requests use an
// inline block, so repeated small readbacks do not allocate. Main thread.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"

class ComputeBuffer;
class Texture;
struct AsyncReadbackNode;

// A request as callers hold it; a version that no longer matches its node
// means the request was recycled.
struct AsyncReadbackHandle
{
    AsyncReadbackNode* node = nullptr;
    uint32_t version = 0;
};

typedef void (*AsyncReadbackCallback)(void* userData, AsyncReadbackHandle request);

struct AsyncReadbackNode
{
    AsyncReadbackRequest request;
    GfxAsyncReadbackData* deviceData = nullptr;
    uint8_t* data = nullptr;
    uint32_t layerSize = 0;
    uint32_t size = 0;
    alignas(16) uint8_t inlineBlock[64] = {};
    AsyncReadbackCallback callback = nullptr;
    void* userData = nullptr;
    uint32_t version = 0;
};

class AsyncReadbackManager
{
public:
    ~AsyncReadbackManager();

    AsyncReadbackHandle RequestBuffer(ComputeBuffer* buffer, uint32_t size, uint32_t offset);
    AsyncReadbackHandle RequestTexture(Texture* texture, int32_t mip, int32_t x, int32_t width, int32_t y, int32_t height,
                                       int32_t z, int32_t depth, int32_t textureFormat);
    // Replaces the callback; a request no longer in flight calls it at once.
    void SetCallback(AsyncReadbackNode* node, AsyncReadbackCallback callback, void* userData);
    // 1 in flight, 0 done, anything else failed; 0x7fffffff without device data.
    uint32_t GetStatus(const AsyncReadbackNode* node) const;
    // The bytes of a live request, null once it was recycled.
    const uint8_t* GetData(AsyncReadbackHandle request) const;

    void Update();
    void Flush();

    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount() const { return m_Free.size(); }

private:
    AsyncReadbackNode* TakeNode(uint32_t size);
    // A node of the size, already pending; without device data the request
    // is reported disposed and goes no further.
    AsyncReadbackNode* TakePendingNode(uint32_t size);
    void Recycle(AsyncReadbackNode* node);
    void Invoke(AsyncReadbackNode* node);

    std::vector<AsyncReadbackNode*> m_Pending;
    std::vector<AsyncReadbackNode*> m_Completed;
    std::vector<AsyncReadbackNode*> m_Free;
};

// The texture format a readback checks: a render texture's follows its
// graphics format.
int32_t GetReadbackTextureFormat(const Texture* texture);

AsyncReadbackManager& GetAsyncReadbackManager();
void InitializeAsyncReadbackManager();
void CleanupAsyncReadbackManager();
// The per-frame step of the player loop.
void UpdateAsyncReadbackManager();
