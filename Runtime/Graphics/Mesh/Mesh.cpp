/*
 * Keeps a mesh's vertices, indices and skin data in one reference-counted block and its device
 * buffers in another, and fills the second from the first when dirty flags ask for it. Clear and
 * the skin setters make the geometry block private before writing to it, and changes are passed on
 * as flags and messages to the mesh's users. GetDrawBuffers uploads what is flagged, then lists
 * the streams for a draw. The device keeps its own reference to the geometry until its uploads
 * have run, so an edit in between works on a copy. Loading either queues an asynchronous read,
 * finished on awake, or goes through FinishLoad, which uploads and may then drop the bytes.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/TriangleStripUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/ResourceIDFreeList.h"
#include "Runtime/Utilities/StringFormat.h"

RUNTIME_TYPE_RECORD(Mesh, &NamedObject::s_TypeRecord, "Mesh", "", 43, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
// The bytes handed to UpdateBuffer stay valid until the device has used them.
const uint32_t kBufferDataStaysValid = 1;

// Decides whether a buffer can be refilled where it is. A change in any one of these fields means
// a new buffer, and the id counts too, so a stream that gains or loses its id is rebuilt.
bool SameDesc(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    return a.size == b.size && a.target == b.target && a.usage == b.usage && a.secondUsage == b.secondUsage && a.stride == b.stride &&
           a.bufferID == b.bufferID;
}

// Deletes the buffer and gives back the id it was made with.
void DeleteEntry(GfxDevice* device, MeshBufferEntry& entry)
{
    // Id 0 means the buffer was made without one. The id goes back only after the buffer that used
    // it is deleted, and the entry is reset in every case, so a second call finds nothing to do.
    if (entry.buffer != nullptr && device != nullptr)
    {
        device->DeleteBuffer(entry.buffer);
        if (entry.desc.bufferID != 0)
            if (GfxDevice* real = GetMeshRealDevice())
                real->FreeBufferID(entry.desc.bufferID);
    }
    entry = MeshBufferEntry();
}

void DeleteBufferSlot(GfxBuffer*& buffer)
{
    // Takes the pointer by reference so that the owner's slot itself becomes null and a repeated
    // release does nothing.
    if (buffer != nullptr)
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DeleteBuffer(buffer);
    buffer = nullptr;
}

template<class T>
void AppendTriangleListForm(dynamic_array<uint8_t>& bytes, const dynamic_array<uint32_t>& triangles)
{
    // The old size is kept as the place to write. The output pointer is taken after the resize,
    // since growing the array may move its storage.
    const size_t start = bytes.size();
    bytes.resize_uninitialized(start + triangles.size() * sizeof(T));
    T* out = reinterpret_cast<T*>(bytes.data() + start);
    for (size_t i = 0; i < triangles.size(); ++i)
        out[i] = T(triangles[i]);
}
}

// ---------------------------------------------------------------------------
// Geometry block

MeshGeometryData::MeshGeometryData(MemLabelId l)
    : label(l), vertexData(l), indexBuffer(l), subMeshes(l), bindPoses(l), skinOneBone(l), skinTwoBones(l), skinFourBones(l)
{
}

// Builds the block in labelled memory, to be let go with Release rather than delete. It starts
// with one default sub-mesh, the same state Clear leaves behind.
MeshGeometryData* MeshGeometryData::Create(MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(MeshGeometryData), label, alignof(MeshGeometryData));
    MeshGeometryData* data = new (memory) MeshGeometryData(label);
    data->subMeshes.push_back(SubMesh());
    return data;
}

// Makes a deep copy for a mesh that wants to write while others still hold the source.
MeshGeometryData* MeshGeometryData::CopyConstruct(const MeshGeometryData& source, MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(MeshGeometryData), label, alignof(MeshGeometryData));
    MeshGeometryData* data = new (memory) MeshGeometryData(label);
    // The layout goes first because AllocateData takes no size and works from it. A source whose
    // bytes were freed passes on its layout alone.
    VertexData::CopyLayout(source.vertexData, data->vertexData);
    if (source.vertexData.GetDataPtr() != nullptr)
    {
        data->vertexData.AllocateData();
        // If the allocation fails, the copy keeps the layout but has no vertex bytes, which other
        // code here checks for through GetDataPtr.
        if (data->vertexData.GetDataPtr() != nullptr)
            std::memcpy(data->vertexData.GetDataPtr(), source.vertexData.GetDataPtr(), size_t(source.vertexData.GetDataSize()));
    }
    data->indexBuffer = source.indexBuffer;
    data->subMeshes = source.subMeshes;
    data->bindPoses = source.bindPoses;
    data->skinOneBone = source.skinOneBone;
    data->skinTwoBones = source.skinTwoBones;
    data->skinFourBones = source.skinFourBones;
    data->indexFormat = source.indexFormat;
    return data;
}

void MeshGeometryData::Release()
{
    // fetch_sub returns the count before the decrease, so 1 means this was the last reference.
    // Acquire-release ordering makes writes done by other holders visible before the block is
    // destroyed.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label lives inside the object, so it is copied out before the destructor ends the
    // object's life and then used to free the memory.
    const MemLabelId l = label;
    this->~MeshGeometryData();
    FreeWithLabel(this, l);
}

bool MeshGeometryData::HasBoneWeights() const
{
    // Weights may sit in the vertex channels or in the side array. The channels count only when
    // weights and indices are both there; one without the other falls through to the array.
    const uint32_t skin = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);
    if ((vertexData.GetChannelMask() & skin) == skin)
        return true;
    return !skinFourBones.empty();
}

namespace
{
    void ReleaseGeometryReference(MeshGeometryData* data) { data->Release(); }
    // The device drops geometry references through this from the start.
    [[maybe_unused]] const bool s_GeometryReleaseInstalled = (SetMeshGeometryRelease(&ReleaseGeometryReference), true);
}

void MeshGpuBuffers::Release()
{
    // Frees only the block itself. The device buffers named in it are deleted by DeleteEntry,
    // which ReleaseGpuResources calls beforehand.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelId l = label;
    this->~MeshGpuBuffers();
    FreeWithLabel(this, l);
}

// ---------------------------------------------------------------------------
// Ids

ResourceIDFreeList& GetMeshIDGenerator()
{
    // Created on first use, under the lock of its holder.
    static std::mutex s_Lock;
    static std::unique_ptr<ResourceIDFreeList> s_Generator;
    // The lock covers the creation of the list, so two first callers cannot both make one. It is
    // let go on return, before the caller uses the list.
    std::lock_guard<std::mutex> lock(s_Lock);
    if (!s_Generator)
        s_Generator.reset(new ResourceIDFreeList(kMemResource));
    return *s_Generator;
}

// ---------------------------------------------------------------------------
// Life

Mesh::Mesh(MemLabelId label)
    : NamedObject(label), m_BoneNameHashes(label), m_CachedBonesBounds(label)
{
    // Both blocks exist from here until CleanupBeforeDestroy sets them to null, and the methods in
    // between use them without a null check.
    m_Geometry = MeshGeometryData::Create(label);
    void* memory = AllocateWithLabel(sizeof(MeshGpuBuffers), label, alignof(MeshGpuBuffers));
    m_GpuBuffers = new (memory) MeshGpuBuffers(label);
}

Mesh::~Mesh()
{
    // After CleanupBeforeDestroy these three pointers are null and nothing happens here. The
    // checks serve a mesh that is destroyed without that call. The wait comes before the release
    // because a read may still be writing to the record.
    if (m_AsyncUpload != nullptr)
    {
        MeshAsyncUpload::Wait(*m_AsyncUpload);
        MeshAsyncUpload::Release(m_AsyncUpload);
        m_AsyncUpload = nullptr;
    }
    if (m_Geometry != nullptr)
        m_Geometry->Release();
    if (m_GpuBuffers != nullptr)
        m_GpuBuffers->Release();
}

// Takes the mesh apart in a fixed order: users hear of it while the mesh is still whole, then the
// lists, collision meshes, pending read, device buffers, geometry and id go. The base class comes
// last.
void Mesh::CleanupBeforeDestroy()
{
    NotifyUsers(kMsgOnDidModifyMeshDelete);
    // RemoveFromList takes the node out, so first() gives the next one each time and the loop ends
    // with an empty list.
    while (ListNode<Object>* node = m_ObjectUsers.first())
        node->RemoveFromList();
    for (ListNode<MeshBoundsListener>* node = m_BoundsListeners.first(); node != nullptr;)
    {
        ListNode<MeshBoundsListener>* next = m_BoundsListeners.nextOf(node);
        if (node->owner != nullptr)
            node->owner->OnMeshGoesAway(*this);
        node = next;
    }
    // Listeners that did not unlink themselves in the callback are unlinked here, so no node stays
    // tied to the lists of a dead mesh.
    while (ListNode<MeshBoundsListener>* node = m_BoundsListeners.first())
        node->RemoveFromList();
    // The shared collision meshes go after the users let go of them.
    if (IPhysics* physics = GetIPhysics(); physics != nullptr && (m_CollisionMesh.convexMesh != nullptr || m_CollisionMesh.triangleMesh != nullptr))
    {
        physics->ReleaseKitTriangleMesh(m_CollisionMesh.triangleMesh);
        physics->ReleaseKitConvexMesh(m_CollisionMesh.convexMesh);
    }
    m_CollisionMesh.convexMesh = m_CollisionMesh.triangleMesh = nullptr;
    if (m_AsyncUpload != nullptr)
    {
        // A pending read writes into the record; it finishes before the mesh goes.
        MeshAsyncUpload::Wait(*m_AsyncUpload);
        MeshAsyncUpload::Release(m_AsyncUpload);
        m_AsyncUpload = nullptr;
    }
    // Must come before m_GpuBuffers is released below, since it reads the buffer entries from that
    // block.
    ReleaseGpuResources();
    // Through the device: uploads it has not run yet may read the bytes.
    if (m_Geometry != nullptr)
    {
        if (GfxDevice* device = GetGfxDevicePtr())
            device->ReleaseSharedMeshData(m_Geometry);
        else
            m_Geometry->Release();
    }
    m_Geometry = nullptr;
    if (m_GpuBuffers != nullptr)
        m_GpuBuffers->Release();
    m_GpuBuffers = nullptr;
    // Id 0 means none was given, as for a mesh that never awoke. The list works with indices, so
    // the id is turned into one before it goes back.
    if (m_MeshID != 0)
    {
        GetMeshIDGenerator().Release(ResourceIDFreeList::GetIndex(m_MeshID));
        m_MeshID = 0;
    }
    Super::CleanupBeforeDestroy();
}

// ---------------------------------------------------------------------------
// Geometry

void Mesh::UnshareGeometry()
{
    // Copy on write: with a count of 1 nobody else can see the block and it is written in place.
    // With a count of 2, for example while the device still has an upload to run, this mesh gets a
    // copy and the old block drops to 1. References into the geometry taken before this call may
    // point at the old block, so take them afterwards.
    if (m_Geometry->refCount.load(std::memory_order_acquire) == 1)
        return;
    MeshGeometryData* copy = MeshGeometryData::CopyConstruct(*m_Geometry, GetMemoryLabel());
    m_Geometry->Release();
    m_Geometry = copy;
}

MeshGeometryData* Mesh::AcquireGeometry()
{
    // The caller owes one release for this reference. UploadToDevice pays it through the device,
    // and while it is held UnshareGeometry sees a count above 1 and copies.
    m_Geometry->AddRef();
    return m_Geometry;
}

void Mesh::ShareGeometry(MeshGeometryData* geometry, const AABB& bounds)
{
    // The channels of the old block are read before it is let go. Joined with the new ones below,
    // they mark both the channels that vanish and those that appear as changed.
    const uint32_t maskBefore = GetAvailableChannels();
    // Adding the reference before the old block is released keeps the block alive even when the
    // mesh is handed the one it already has.
    geometry->AddRef();
    // Through the device, as on destruction: uploads it has not run yet may
    // read the bytes of the block let go.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->ReleaseSharedMeshData(m_Geometry);
    else
        m_Geometry->Release();
    m_Geometry = geometry;
    // A mesh refilled over and over seldom had shapes or bone caches.
    if (!m_Shapes.vertices.empty() || !m_Shapes.shapes.empty() || !m_Shapes.channels.empty() || !m_Shapes.fullWeights.empty())
        m_Shapes.Clear();
    if (!m_CachedBonesBounds.empty())
        m_CachedBonesBounds.clear_dealloc();
    m_MaxBoneIndex = -1;
    ReleaseSkinBuffers();
    // Set directly because SetChannelsDirty raises this flag only for a non-zero mask, and a block
    // without channels must still replace the old streams.
    m_DirtyFlags |= kMeshDirtyVertices;
    SetChannelsDirty(maskBefore | GetAvailableChannels(), true);
    // The new box is stored before the bounds message goes out, so its receivers read the new
    // value.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::UnshareGpuBuffers()
{
    // The buffer entries are about to be written, and a block held by someone else must not change
    // under them. With a count of 1 the block is already private.
    if (m_GpuBuffers->refCount.load(std::memory_order_acquire) == 1)
        return;
    void* memory = AllocateWithLabel(sizeof(MeshGpuBuffers), GetMemoryLabel(), alignof(MeshGpuBuffers));
    MeshGpuBuffers* copy = new (memory) MeshGpuBuffers(m_GpuBuffers->label);
    copy->indexBuffer = m_GpuBuffers->indexBuffer;
    for (uint32_t s = 0; s < kVertexStreamCount; ++s)
        copy->streams[s] = m_GpuBuffers->streams[s];
    copy->vertexFormat = m_GpuBuffers->vertexFormat;
    m_GpuBuffers->Release();
    m_GpuBuffers = copy;
}

// ---------------------------------------------------------------------------
// Change tracking

void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    // Turns a change into flags for the next upload and a message to the users. A mask of 0 with
    // unchanged indices sets no flag and only sends the message, which is how SetBindPoses uses
    // it.
    if (changedChannels != 0)
        m_DirtyFlags |= kMeshDirtyVertices;
    if (indicesChanged)
        m_DirtyFlags |= kMeshDirtyIndices;
    // Collision data and bone bounds depend on positions and triangles. A change to colours alone
    // keeps both, while a new position or index drops them.
    if (indicesChanged || (changedChannels & (1u << kVertexChannelPosition)) != 0)
    {
        m_CollisionMesh.MarkForRebake();
        m_CachedBonesBounds.clear_dealloc();
    }
    NotifyUsers(kMsgOnDidModifyMesh);
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    // Each linked object gets the message with this mesh as its pointer value; nodes without an
    // owner are passed over.
    for (ListNode<Object>* node = m_ObjectUsers.first(); node != nullptr;)
    {
        // The handler may unlink its own node.
        ListNode<Object>* next = m_ObjectUsers.nextOf(node);
        if (node->owner != nullptr)
        {
            MessageData data;
            data.type = Mesh::GetTypeStatic();
            data.value.pointerValue = this;
            SendMessageToSelf(*node->owner, message, data);
        }
        node = next;
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyUsers(kMsgOnDidModifyMeshBounds);
    for (ListNode<MeshBoundsListener>* node = m_BoundsListeners.first(); node != nullptr;)
    {
        // The next node is fetched before the callback, since a listener may unlink itself while
        // handling it.
        ListNode<MeshBoundsListener>* next = m_BoundsListeners.nextOf(node);
        if (node->owner != nullptr)
            node->owner->OnMeshBoundsChanged(*this);
        node = next;
    }
}

void Mesh::MarkDynamic()
{
    // A second call returns here, so a mesh that is already dynamic is not uploaded again for
    // nothing.
    if ((m_DirtyFlags & kMeshDynamic) != 0)
        return;
    m_DirtyFlags |= kMeshDynamic;
    // The usage is part of the buffer description, so the existing buffers have to be made anew.
    // Marking all present channels and the indices dirty has the next upload do that.
    SetChannelsDirty(GetAvailableChannels(), true);
}

void Mesh::ClearSkinCaches()
{
    m_CachedBonesBounds.clear_dealloc();
    m_Geometry->skinOneBone.clear_dealloc();
    m_Geometry->skinTwoBones.clear_dealloc();
    m_Geometry->skinFourBones.clear_dealloc();
    m_MaxBoneIndex = -1;
}

void Mesh::ReleaseSkinBuffers()
{
    for (GfxBuffer*& buffer : m_SkinBuffers)
        DeleteBufferSlot(buffer);
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareGeometry();
    // Read before the vertex data goes, because afterwards the mask may be empty and the users'
    // change would look like none.
    const uint32_t maskBefore = GetAvailableChannels();
    MeshGeometryData& g = *m_Geometry;
    g.subMeshes.clear_dealloc();
    g.subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    g.indexBuffer.clear_dealloc();
    if (g.vertexData.GetVertexCount() != 0)
    {
        // Goes to zero vertices with the current stream layout handed back in. The other branch
        // swaps in a blank VertexData, and the old bytes are freed when the local leaves its
        // scope.
        if (keepVertexLayout)
            g.vertexData.Resize(0, 0, 0, g.vertexData.GetStreamsLayout(), kDefaultChannelFormats);
        else
        {
            VertexData empty(GetMemoryLabel());
            g.vertexData.Swap(empty);
        }
        m_DirtyFlags |= kMeshDirtyVertices;
    }
    ClearSkinCaches();
    ReleaseSkinBuffers();
    SetChannelsDirty(maskBefore, true);
}

// ---------------------------------------------------------------------------
// Upload

void Mesh::UploadStream(GfxDevice& device, MeshBufferEntry& entry, GfxBufferDesc desc, const void* data, bool staysValid,
                        uint32_t streamChannels)
{
    // The device skins from the streams that hold position, normal, tangent,
    // weights or bone indices, and applies blend shapes to the first three.
    // The final target bits are set before the comparison, so a dynamic
    // stream's buffer is written in place.
    bool needsSkinID = false;
    // The index buffer arrives with a channel mask of 0 and no id, so neither the skin nor the
    // blend-shape target bits are added to it.
    if (entry.buffer != nullptr && entry.desc.bufferID != 0)
    {
        // A stream made for the device's skinning keeps its id through rebuilds.
        desc.target = kGfxBufferTargetComputeVertex;
        desc.bufferID = entry.desc.bufferID;
    }
    else if (HasBoneWeights() && desc.bufferID == 0 && DeviceSkinsOnGPU() && (streamChannels & kSkinnedStreamChannels) != 0)
    {
        // The id is only noted as needed here and fetched later, once a new buffer is certain. The
        // comparison below therefore runs with id 0, and an in-place update uses up no id.
        desc.target += kGfxBufferTargetSkinnedStreamBit;
        needsSkinID = true;
    }
    if (m_Shapes.IsPresent() && (GetGraphicsCaps().gpuSkinningCaps & kGPUSkinningBlendShapes) != 0 &&
        (streamChannels & kBlendShapeStreamChannels) != 0)
        desc.target += kGfxBufferTargetBlendShapeStreamBit;
    if (entry.buffer != nullptr)
    {
        // Equal descriptions mean an in-place refill for the listed usages. For example, 100
        // vertices of stride 32 make 3200 bytes; a later upload of the same 100 can reuse the
        // buffer, while 101 vertices need 3232 bytes and a new one.
        if (SameDesc(entry.desc, desc) && (desc.usage == 1 || desc.usage == 2 || desc.usage == 4))
        {
            device.UpdateBufferReallocate(entry.buffer, data, uint32_t(desc.size));
            return;
        }
        // Deleted directly and not through DeleteEntry, which would also free the id that desc
        // carries over to the replacement.
        device.DeleteBuffer(entry.buffer);
        entry = MeshBufferEntry();
    }
    if (needsSkinID)
        if (GfxDevice* real = GetMeshRealDevice())
            desc.bufferID = real->AllocateBufferID();
    entry.buffer = device.CreateBuffer(&desc);
    entry.stride = desc.stride;
    entry.desc = desc;
    // The entry is left empty, so a draw sees no buffer here. The id is taken from desc, as the
    // entry has just been reset, and it goes back whether it was new or carried over.
    if (entry.buffer == nullptr)
    {
        // The device refused it (and said why); the id goes back.
        entry = MeshBufferEntry();
        if (desc.bufferID != 0)
            if (GfxDevice* real = GetMeshRealDevice())
                real->FreeBufferID(desc.bufferID);
        return;
    }
    // The flag tells the device it may read the bytes later, which holds for geometry kept alive
    // by a reference but not for a temporary array.
    device.UpdateBuffer(entry.buffer, data, staysValid ? kBufferDataStaysValid : 0);
    device.SetBufferName(entry.buffer, GetName());
}

void Mesh::UploadToDevice()
{
    const Vector3f& center = m_LocalAABB.m_Center;
    // One sum tests three components, since an infinity or NaN in any of them carries through. A
    // finite centre beyond about 1.8e19 also fails, because its square exceeds the float range of
    // about 3.4e38.
    const float squared = center.x * center.x + center.y * center.y + center.z * center.z;
    if (!std::isfinite(squared))
    {
        const Vector3f mn = m_LocalAABB.GetMin(), mx = m_LocalAABB.GetMax();
        ErrorStringWithInstanceID(
            FormatString("Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) "
                         "due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make "
                         "sure the mesh is exported without any errors.",
                         GetName(), mn.x, mn.y, mn.z, mx.x, mx.y, mx.z),
            GetInstanceID());
        // The box is zeroed before Clear marks everything dirty again. Otherwise the next upload
        // would meet the same bad centre and log the error once more.
        m_LocalAABB = AABB::zero();
        Clear(true);
        return;
    }
    GfxDevice* devicePtr = GetGfxDevicePtr();
    // The dirty flags stay set, so the upload is still due when a device exists.
    if (devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;

    // Strip and quad sub-meshes are uploaded in their triangle-list forms,
    // appended to a copy of the index bytes.
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    bool useConverted = false;
    if ((m_DirtyFlags & kMeshDirtyIndices) != 0 && m_Geometry->indexBuffer.size() >= m_Geometry->GetIndexSize())
    {
        bool any = false;
        for (const SubMesh& sm : m_Geometry->subMeshes)
            any |= sm.topology == kMeshTopologyTriangleStrip || sm.topology == kMeshTopologyQuads;
        if (any)
        {
            // The converted ranges are written into the sub-meshes below, so the block must be
            // private first. It also has to happen before the geometry is held for the upload.
            UnshareGeometry();
            // The original bytes stay at the front, so sub-meshes that are already triangle lists
            // keep their offsets and the converted lists follow behind.
            converted.assign(m_Geometry->indexBuffer.data(), m_Geometry->indexBuffer.data() + m_Geometry->indexBuffer.size());
            useConverted = true;
            const bool wide = m_Geometry->indexFormat == kMeshIndexFormat32;
            dynamic_array<uint32_t> triangles(kMemTempAlloc);
            dynamic_array<uint32_t> source(kMemTempAlloc);
            for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
            {
                SubMesh& sm = m_Geometry->subMeshes[i];
                if (sm.topology != kMeshTopologyTriangleStrip && sm.topology != kMeshTopologyQuads)
                    continue;
                GetIndices(source, i, false);
                const uint32_t n = uint32_t(source.size());
                triangles.clear();
                if (sm.topology == kMeshTopologyTriangleStrip)
                {
                    if (n < 3)
                        continue;
                    AppendStripTriangles32(source.data(), n, triangles);
                }
                else
                {
                    if (n < 4)
                        continue;
                    // Each quad a, b, c, d becomes the triangles a, b, c and a, c, d, so 0, 1, 2,
                    // 3 gives 0, 1, 2, 0, 2, 3. An incomplete quad at the end is ignored: of 10
                    // indices, 8 are used.
                    for (uint32_t q = 0; q + 3 < n; q += 4)
                    {
                        const uint32_t a = source[q], b = source[q + 1], c = source[q + 2], d = source[q + 3];
                        for (uint32_t v : {a, b, c, a, c, d})
                            triangles.push_back(v);
                    }
                }
                // Taken before the append, when the array's end is where this list will start.
                // With 16 bytes of 16-bit indices holding two quads, the list starts at byte 16,
                // has 12 indices and brings the total to 40 bytes.
                sm.convertedFirstByte = uint32_t(converted.size());
                sm.convertedIndexCount = uint32_t(triangles.size());
                if (wide)
                    AppendTriangleListForm<uint32_t>(converted, triangles);
                else
                    AppendTriangleListForm<uint16_t>(converted, triangles);
            }
        }
    }

    const uint32_t usage = (m_DirtyFlags & kMeshDynamic) != 0 ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    const uint32_t secondUsage = (m_DirtyFlags & kMeshSecondUsage) != 0 ? 1 : 0;
    // Held only now, as the conversion above may have replaced the block. This reference keeps the
    // bytes in place until the device has read them.
    MeshGeometryData* held = AcquireGeometry();
    UnshareGpuBuffers();

    if ((m_DirtyFlags & kMeshDirtyVertices) != 0)
    {
        const VertexData& vd = held->vertexData;
        for (uint32_t s = 0; s < kVertexStreamCount; ++s)
        {
            const VertexStream& stream = vd.GetStream(s);
            MeshBufferEntry& entry = m_GpuBuffers->streams[s];
            // A stream without channels, vertices or bytes loses its buffer, so one left from an
            // earlier layout is not drawn.
            if (stream.channelMask != 0 && vd.GetVertexCount() != 0 && vd.GetDataPtr() != nullptr)
            {
                GfxBufferDesc desc;
                // Widened before multiplying, so the product is formed in 64 bits.
                desc.size = uint64_t(vd.GetVertexCount()) * stream.stride;
                desc.target = kGfxBufferTargetVertex;
                desc.usage = usage;
                desc.secondUsage = secondUsage;
                desc.stride = stream.stride;
                UploadStream(device, entry, desc, vd.GetDataPtr() + stream.offset, true, stream.channelMask);
            }
            else
                DeleteEntry(&device, entry);
        }
        MeshVertexFormatManager* manager = GetMeshVertexFormatManager();
        VertexChannelsInfo channels;
        std::memcpy(channels.channels, vd.GetChannels(), sizeof(channels.channels));
        // Without a manager the format is null, and FillMeshDrawBuffers then reports nothing to
        // draw.
        m_GpuBuffers->vertexFormat = manager != nullptr ? manager->GetVertexLayout(channels) : nullptr;
    }

    if ((m_DirtyFlags & kMeshDirtyIndices) != 0)
    {
        const uint32_t indexSize = held->GetIndexSize();
        const dynamic_array<uint8_t>& bytes = useConverted ? converted : held->indexBuffer;
        // Whole indices only: 7 bytes of 16-bit indices count as 3, and the odd byte is not
        // uploaded.
        const uint32_t count = uint32_t(bytes.size() / indexSize);
        if (count != 0)
        {
            GfxBufferDesc desc;
            desc.size = uint64_t(count) * indexSize;
            desc.target = kGfxBufferTargetIndex;
            desc.usage = usage;
            desc.secondUsage = secondUsage;
            desc.stride = indexSize;
            // Index bytes from the geometry outlive this call through the held reference. The
            // converted copy is a local that dies on return, so the device is told not to rely on
            // it.
            UploadStream(device, m_GpuBuffers->indexBuffer, desc, bytes.data(), !useConverted, 0);
        }
        else
            DeleteEntry(&device, m_GpuBuffers->indexBuffer);
    }

    // The device reads the geometry's bytes in place; it drops this
    // reference once it has run the uploads above.
    device.ReleaseSharedMeshData(held);
    // Only the two upload flags are cleared; the dynamic and second-usage flags describe the mesh
    // and have to last for later uploads.
    m_DirtyFlags &= uint8_t(~(kMeshDirtyVertices | kMeshDirtyIndices));
    ReleaseSkinBuffers();
}

bool Mesh::GetDrawBuffers(MeshDrawBuffers& out, uint32_t requiredChannels, Mesh* additionalStreams, uint32_t flags)
{
    // FinishLoad may have freed the bytes of a mesh that is neither readable nor keeps its
    // vertices. Uploading such a mesh again would find no data and delete its buffers, so it draws
    // from those it has.
    if ((m_IsReadable || m_KeepVertices) && (m_DirtyFlags & (kMeshDirtyVertices | kMeshDirtyIndices)) != 0)
        UploadToDevice();
    // Only this mesh is uploaded here; additionalStreams adds the buffers it already has.
    FillMeshDrawBuffers(out, *m_Geometry, additionalStreams != nullptr ? additionalStreams->m_Geometry : nullptr, *m_GpuBuffers,
                        additionalStreams != nullptr ? additionalStreams->m_GpuBuffers : nullptr, requiredChannels, nullptr,
                        flags);
    return true;
}

bool FillMeshDrawBuffers(MeshDrawBuffers& out, const MeshGeometryData& geometry, const MeshGeometryData* extraGeometry,
                         const MeshGpuBuffers& buffers, const MeshGpuBuffers* extraBuffers, uint32_t requiredChannels,
                         GfxBuffer* instanceStream, uint32_t flags)
{
    // A null format means that nothing has been uploaded or that the buffers were released. The
    // output is emptied here whatever the flags say.
    if (buffers.vertexFormat == nullptr || geometry.vertexData.GetVertexCount() == 0)
    {
        out = MeshDrawBuffers();
        return false;
    }
    // With flags of 0 the output starts afresh. Otherwise the index buffer and streams already in
    // it stay, and this mesh's streams are added after them.
    if (flags == 0)
    {
        out.indexBuffer = buffers.indexBuffer.buffer;
        out.streamCount = 0;
    }
    for (uint32_t s = 0; s < kVertexStreamCount && out.streamCount < kVertexStreamCount; ++s)
    {
        // The mesh's own streams are taken up to the first gap, while the extra mesh's streams
        // further down skip over gaps.
        if (buffers.streams[s].buffer == nullptr)
            break;
        out.streams[out.streamCount].buffer = buffers.streams[s].buffer;
        out.streams[out.streamCount].stride = buffers.streams[s].stride;
        ++out.streamCount;
    }
    uint32_t available = geometry.vertexData.GetChannelMask();
    const VertexLayout* extraLayout = nullptr;
    if (extraGeometry != nullptr && extraBuffers != nullptr)
    {
        // Extra streams start at the slot the format gives for the required channels, which need
        // not be the end of the list. With two own streams and a start slot of 1, a single extra
        // stream replaces slot 1 and the count stays 2.
        uint32_t slot = buffers.vertexFormat->GetStreamCount(requiredChannels);
        bool appended = false;
        for (uint32_t s = 0; s < kVertexStreamCount && slot < kVertexStreamCount; ++s)
        {
            if (extraBuffers->streams[s].buffer == nullptr)
                continue;
            out.streams[slot].buffer = extraBuffers->streams[s].buffer;
            out.streams[slot].stride = extraBuffers->streams[s].stride;
            ++slot;
            appended = true;
        }
        if (appended)
        {
            out.streamCount = slot > out.streamCount ? slot : out.streamCount;
            extraLayout = extraBuffers->vertexFormat;
            available |= extraGeometry->vertexData.GetChannelMask();
        }
    }
    if (instanceStream != nullptr)
    {
        // The instance stream uses the slot where extra streams would begin. If both are given, it
        // takes the place of the first extra stream, and its layout replaces theirs.
        const uint32_t slot = buffers.vertexFormat->GetStreamCount(requiredChannels);
        if (slot < kVertexStreamCount)
        {
            out.streams[slot].buffer = instanceStream;
            out.streams[slot].stride = buffers.streams[0].stride;
            out.streamCount = slot + 1;
            // The same bit goes into both masks, so the channels asked for remain covered by those
            // available when the default stream is considered.
            requiredChannels |= 0x100;
            available |= 0x100;
            extraLayout = GetInstanceStreamVertexFormat().GetLayout();
        }
    }
    // With the lowest flag bit set, the default stream and the vertex declaration are left out and
    // the caller gets the bare streams.
    if ((flags & 1) == 0)
    {
        if (GfxDevice* device = GetGfxDevicePtr())
        {
            // The helper takes a signed count and may add a stream, so the count passes through a
            // local and is read back afterwards.
            int32_t count = int32_t(out.streamCount);
            GfxDrawRange range;
            range.vertexCount = geometry.vertexData.GetVertexCount();
            AddDefaultVertexStreamIfNeeded(*device, out.streams, count, range, requiredChannels, available);
            out.streamCount = uint32_t(count);
            out.vertexDeclaration = buffers.vertexFormat->GetVertexDeclaration(*device, requiredChannels, extraLayout);
        }
    }
    return out.indexBuffer != nullptr || out.streamCount != 0;
}

void Mesh::ReleaseGpuResources()
{
    UnshareGpuBuffers();
    GfxDevice* device = GetGfxDevicePtr();
    DeleteEntry(device, m_GpuBuffers->indexBuffer);
    for (MeshBufferEntry& entry : m_GpuBuffers->streams)
        DeleteEntry(device, entry);
    m_GpuBuffers->vertexFormat = nullptr;
    ReleaseBlendShapeBuffer(m_BlendShapeBuffer);
    ReleaseSkinInfluenceBuffers(m_SkinBuffers);
    // With the buffers gone, everything has to be uploaded again before a draw. GetDrawBuffers
    // does so for meshes that still have their bytes.
    m_DirtyFlags |= kMeshDirtyVertices | kMeshDirtyIndices;
}

// ---------------------------------------------------------------------------
// Loading

void Mesh::PostLoadAssetWork()
{
    Super::PostLoadAssetWork();
    // An empty path means the bytes came with the mesh itself, and AwakeAfterLoad takes them
    // through FinishLoad.
    if (m_StreamData.path.empty())
        return;
    // Without a device nothing would ever run the upload (a wait for it
    // would not end): the bytes are read at once, and the mesh loads as one
    // whose bytes were stored in its file.
    if (GetMeshRealDevice() == nullptr)
    {
        ReadStreamedDataNow();
        return;
    }
    MeshAsyncUpload* upload = MeshAsyncUpload::Acquire();
    // Stored before the read is queued, so that destruction at any later point finds the record
    // and waits for it.
    m_AsyncUpload = upload;
    FillAsyncUpload(*upload);
    UnshareGeometry();
    // The mesh takes on the layout its data will have on the device, while the bytes themselves
    // are still to be read. This is done before Queue, after which the read may be running.
    VertexData::CopyLayout(upload->deviceLayout, m_Geometry->vertexData);
    MeshAsyncUpload::Queue(*upload);
}

void Mesh::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!m_StreamData.path.empty())
    {
        // A mesh with a stream path finishes its queued read here and skips FinishLoad. If no
        // record is pending, there is nothing to finish.
        if (m_AsyncUpload != nullptr)
            FinishAsyncUpload();
    }
    else
        FinishLoad();
    // Awaking again keeps the id already given, so each mesh holds one at most.
    if (m_MeshID == 0)
        m_MeshID = GetMeshIDGenerator().Acquire();
}

void Mesh::FormatVertexDataForDevice()
{
    VertexChannelFormats formats;
    uint32_t changed = 0;
    GetSupportedVertexFormats(GetGraphicsCaps(), m_Geometry->vertexData, formats, changed);
    // Returning before UnshareGeometry avoids copying a shared block when the device supports the
    // formats as they are.
    if (changed == 0)
        return;
    UnshareGeometry();
    VertexData& vd = m_Geometry->vertexData;
    // Without bytes there is nothing to convert: the layout alone changes,
    // and a stored vertex count allocates nothing.
    if (vd.GetDataPtr() == nullptr)
        vd.UpdateLayout(vd.GetVertexCount(), changed, 0, GetVertexStreamLayout(vd.GetChannelMask()), formats);
    else
        vd.Resize(vd.GetVertexCount(), changed, 0, GetVertexStreamLayout(vd.GetChannelMask()), formats);
}

// The order matters: formats are converted before the upload because the device reads the bytes as
// they lie, and collision baking runs before the bytes may be freed.
void Mesh::FinishLoad()
{
    ClearSkinCaches();
    ReleaseSkinBuffers();
    FormatVertexDataForDevice();
    if ((m_DirtyFlags & (kMeshDirtyVertices | kMeshDirtyIndices)) != 0)
        UploadToDevice();
    // The kit meshes the usage flags ask for, before the vertex data may go.
    if (IPhysics* physics = GetIPhysics(); physics != nullptr && (m_MeshUsageFlags & (kMeshUsageBakeTriangles | kMeshUsageBakeConvex)) != 0)
        physics->PrebakeCollisionMesh(*this);
    // Readable meshes and those with bone weights keep their bytes on the CPU.
    if (m_IsReadable || HasBoneWeights())
        return;
    // The device may still hold the block for the upload just queued. Unsharing first means that
    // the bytes freed below are this mesh's own copy and not the ones being read.
    UnshareGeometry();
    if (!m_KeepVertices)
        m_Geometry->vertexData.FreeData();
    if (!m_KeepIndices)
        m_Geometry->indexBuffer.clear_dealloc();
}

// ---------------------------------------------------------------------------
// Skin

namespace
{
// The skin channels when they hold four float weights and four 32-bit indices.
bool SkinChannels(VertexData& vd, uint8_t*& weights, uint8_t*& indices, uint32_t& weightStride, uint32_t& indexStride)
{
    const ChannelInfo& w = vd.GetChannel(kVertexChannelBlendWeights);
    const ChannelInfo& i = vd.GetChannel(kVertexChannelBlendIndices);
    const uint32_t skin = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);
    // The exact formats matter because the callers copy 16 bytes each for weights and indices,
    // four values of four bytes. On a mismatch the output pointers and strides are left untouched.
    if (vd.GetDataPtr() == nullptr || (vd.GetChannelMask() & skin) != skin || w.format != kVertexFormatFloat32 ||
        w.GetDimension() != 4 || (i.format != kVertexFormatUInt32 && i.format != kVertexFormatSInt32) || i.GetDimension() != 4)
        return false;
    // Masking with 3 keeps the stream number between 0 and 3.
    weightStride = vd.GetStream(w.stream & 3u).stride;
    indexStride = vd.GetStream(i.stream & 3u).stride;
    // Points at the channel's value for vertex 0; adding the stride v times reaches vertex v.
    weights = vd.GetDataPtr() + vd.GetStream(w.stream & 3u).offset + w.offset;
    indices = vd.GetDataPtr() + vd.GetStream(i.stream & 3u).offset + i.offset;
    return true;
}
}

void Mesh::SetBoneWeightsInternal(const BoneWeights4* weights, uint32_t count)
{
    UnshareGeometry();
    uint8_t *w = nullptr, *ix = nullptr;
    uint32_t ws = 0, is = 0;
    // The weights live in the skin channels; the caches are rebuilt from them.
    if (count != 0 && count == GetVertexCount() && !SkinChannels(m_Geometry->vertexData, w, ix, ws, is))
    {
        // Channels are set up only when there is one weight set per vertex. Changing the format
        // can move the vertex data, so SkinChannels runs again below to fetch fresh pointers.
        SetChannelFormat(kVertexChannelBlendWeights, kVertexFormatFloat32, 4);
        SetChannelFormat(kVertexChannelBlendIndices, kVertexFormatUInt32, 4);
        m_DirtyFlags |= kMeshDirtyVertices;
    }
    if (SkinChannels(m_Geometry->vertexData, w, ix, ws, is))
    {
        // Bounded by both sizes: a shorter list leaves the remaining vertices as they were, and a
        // longer one is cut off.
        const uint32_t n = std::min(count, GetVertexCount());
        for (uint32_t v = 0; v < n; ++v, w += ws, ix += is)
        {
            std::memcpy(w, weights[v].weight, 16);
            std::memcpy(ix, weights[v].boneIndex, 16);
        }
        // With the weights in the channels, the side array is emptied, so that it cannot hold a
        // second, outdated set.
        m_Geometry->skinFourBones.clear_dealloc();
    }
    else
        m_Geometry->skinFourBones.assign(weights, weights + count);
    m_MaxBoneIndex = -1;
    m_CachedBonesBounds.clear_dealloc();
    ReleaseSkinBuffers();
}

void Mesh::GetBoneWeights(BoneWeights4* out) const
{
    uint8_t *w = nullptr, *ix = nullptr;
    uint32_t ws = 0, is = 0;
    // The caller provides room for one entry per vertex. Weights are read from the same two places
    // SetBoneWeightsInternal writes them, channels first.
    const uint32_t n = GetVertexCount();
    if (SkinChannels(m_Geometry->vertexData, w, ix, ws, is))
    {
        for (uint32_t v = 0; v < n; ++v, w += ws, ix += is)
        {
            std::memcpy(out[v].weight, w, 16);
            std::memcpy(out[v].boneIndex, ix, 16);
        }
        return;
    }
    const dynamic_array<BoneWeights4>& cache = m_Geometry->skinFourBones;
    // A side array shorter than the mesh is filled up with default weights: with 3 entries and 5
    // vertices, the last two get BoneWeights4().
    for (uint32_t v = 0; v < n; ++v)
        out[v] = v < cache.size() ? cache[v] : BoneWeights4();
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, uint32_t count)
{
    UnshareGeometry();
    // Replaces the whole set, so a count of 0 leaves the mesh without bind poses.
    m_Geometry->bindPoses.assign(poses, poses + count);
    // Dropped by hand, because the call below passes no changed channel or index and so leaves the
    // cached bounds alone. It only tells the users, and nothing is uploaded for new poses.
    m_CachedBonesBounds.clear_dealloc();
    SetChannelsDirty(0, false);
}

// ---------------------------------------------------------------------------

void RegisterMeshTypes()
{
    RegisterTypeWithModule(Mesh::s_TypeRecord, "Core", ProduceHelper<Mesh>);
    RegisterMeshFilterType();
}
