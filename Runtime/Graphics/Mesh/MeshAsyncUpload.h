#pragma once

// Meshes whose vertex and index bytes live in a resource file: the bytes are
// read by the asynchronous upload manager, converted to the device layout on
// a job, uploaded into new device buffers on the device's thread and handed
// to the mesh when it finishes loading. Also the on-demand skinning buffers'
// release.

#include <atomic>
#include <cstdint>

#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Mesh;
struct CollisionMeshData;
struct GfxBuffer;

enum MeshAsyncUploadStatus : int32_t
{
    kMeshAsyncUploadPending = 0,
    kMeshAsyncUploadDone = 1,
    kMeshAsyncUploadFailed = 2,
};

struct alignas(16) MeshAsyncUpload
{
    MeshAsyncUpload();
    void Reset();

    // The pool's link words come first.
    AtomicNode poolNode;
    core::string path;
    uint32_t offset = 0;
    uint32_t size = 0;
    VertexData fileLayout;
    VertexData deviceLayout;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t indexSize = 2;
    uint32_t usage = 0;
    uint32_t secondUsage = 0;
    bool layoutsDiffer = false;
    uint8_t* readBuffer = nullptr;
    uint8_t* convertedData = nullptr;
    GfxBuffer* streamBuffers[kVertexStreamCount] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t streamStrides[kVertexStreamCount] = {0, 0, 0, 0};
    GfxBuffer* indexBuffer = nullptr;
    const uint8_t* indexData = nullptr;
    // The index bytes read for the mesh; swapped into its geometry when kept.
    bool keepIndexBytes = false;
    dynamic_array<uint8_t> indexBytes;
    Mesh* mesh = nullptr;
    CollisionMeshData* collision = nullptr;
    core::string bufferName;
    AsyncUploadHandle handle;
    std::atomic<int32_t> status{kMeshAsyncUploadPending};
    std::atomic<int32_t> refCount{0};

    static MeshAsyncUpload* Acquire();
    static void Release(MeshAsyncUpload* upload);
    static void Queue(MeshAsyncUpload& upload);
    static int32_t Wait(MeshAsyncUpload& upload);
};

void CreateMeshAsyncUploadPool();
void DestroyMeshAsyncUploadPool();

// The device that executes (the real one behind a threaded client): buffers
// of the upload jobs are made there, and buffer ids come from it.
GfxDevice* GetMeshRealDevice();
void ReleaseBlendShapeBuffer(GfxBuffer*& slot);
void ReleaseSkinInfluenceBuffers(GfxBuffer* (&slots)[3]);
