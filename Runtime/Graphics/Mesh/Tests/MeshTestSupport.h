#pragma once

// The mesh tests' device and message probe.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

// The test device's buffers: the description and the bytes last written.
struct GfxBuffer
{
    GfxBufferDesc desc;
    std::vector<uint8_t> bytes;
    std::string name;
    bool deleted = false;
};

// Makes real buffers so that uploads can be checked byte by byte; safe to
// call from the upload jobs.
class MeshTestDevice : public RecordingGfxDevice
{
public:
    std::mutex mutex;
    std::vector<std::unique_ptr<GfxBuffer>> buffers;
    int32_t created = 0;
    int32_t deleted = 0;
    int32_t updatedInPlace = 0;

    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        buffers.push_back(std::make_unique<GfxBuffer>());
        buffers.back()->desc = *desc;
        ++created;
        return buffers.back().get();
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (buffer != nullptr && data != nullptr)
            buffer->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + buffer->desc.size);
    }
    void UpdateBufferReallocate(GfxBuffer* buffer, const void* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++updatedInPlace;
        buffer->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (buffer != nullptr)
            buffer->deleted = true;
        ++deleted;
    }
    void FreeBufferID(uint32_t id) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        freedIDs.push_back(id);
    }
    std::vector<uint32_t> freedIDs;
    void SetBufferName(GfxBuffer* buffer, const char* name) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (buffer != nullptr)
            buffer->name = name;
    }
};

// Installs a device of the kind for one test.
template<class Device>
class ScopedDeviceOf
{
public:
    ScopedDeviceOf() { m_Previous = SetGfxDevice(&device); }
    ~ScopedDeviceOf() { SetGfxDevice(m_Previous); }
    Device device;

private:
    GfxDevice* m_Previous;
};
using ScopedTestDevice = ScopedDeviceOf<MeshTestDevice>;

// An object that uses a mesh and writes down the messages it receives.
class MeshUserProbe : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(MeshUserProbe, EditorExtension)
public:
    explicit MeshUserProbe(MemLabelId label) : EditorExtension(label), node(this) {}
    ~MeshUserProbe() override { node.RemoveFromList(); }

    ListNode<Object> node;
    std::vector<std::string> messages;
    // Whether the mesh still had its geometry when the delete message came.
    bool geometryAtDelete = false;
};

Mesh* NewMesh(const char* name = "TestMesh");
void DestroyMesh(Mesh* mesh);
// A mesh with the positions and one triangle-list sub-mesh of the indices.
Mesh* NewMeshWith(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices);
