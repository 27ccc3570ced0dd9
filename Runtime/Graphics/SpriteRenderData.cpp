/*
 * Builds and keeps up to date what a sprite draws with: a reference-counted mesh block and a
 * second counted block of device buffers derived from it. Copies share both blocks; the code that
 * changes a mesh calls MakeMeshDataUnique first, so other holders keep the old one. Data flows
 * from mesh generation, an atlas entry or loading into the mesh, then through GenerateUVs into
 * texture coordinates, then through UpdateBuffers to the device. Two flags carry this: m_UVsDirty
 * asks for new coordinates and m_GpuDirty for new buffers. GenerateUVs raises m_GpuDirty, so it
 * has to run before UpdateBuffers for the new coordinates to be uploaded in the same pass.
 */
#include "Runtime/Graphics/SpriteRenderData.h"

#include <cstring>
#include <type_traits>

#include "Runtime/2D/Common/SpriteOutlineDriver.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

namespace
{
// The two channels of a generated quad and of meshes read from the oldest stored form.
constexpr uint32_t kSpriteQuadChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
constexpr uint32_t kBoneChannels = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// Callers take the new block's initial reference as their own: none of them calls AddRef on it,
// and MakeBuffersUnique relies on a count of 1 meaning a single owner.
SpriteMeshBuffers* NewBuffers(MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(SpriteMeshBuffers), label, alignof(SpriteMeshBuffers));
    return new (memory) SpriteMeshBuffers(label);
}

// Empties the block but keeps it allocated, so it can be filled again. Without a device the
// entries are just reset. The vertex format is dropped, not deleted, and its null value makes
// HasGpuBuffers return false.
void DeleteGpuBuffers(SpriteMeshBuffers& buffers)
{
    GfxDevice* device = GetGfxDevicePtr();
    auto drop = [device](MeshBufferEntry& entry) {
        if (entry.buffer != nullptr && device != nullptr)
            device->DeleteBuffer(entry.buffer);
        entry = MeshBufferEntry();
    };
    drop(buffers.indexBuffer);
    for (MeshBufferEntry& entry : buffers.streams)
        drop(entry);
    buffers.vertexFormat = nullptr;
}

// The address is data start + stream offset + i * stride + channel offset. With stream offset 0,
// stride 20 and channel offset 0, vertex 3 starts at byte 60. Neither the channel's format nor i
// is checked, so the caller must know that the channel holds floats and that i is below the vertex
// count.
Vector3f* PositionAt(VertexData& vd, uint32_t i)
{
    const ChannelInfo& c = vd.GetChannel(kVertexChannelPosition);
    return reinterpret_cast<Vector3f*>(vd.GetDataPtr() + vd.GetStream(c.stream).offset + size_t(i) * vd.GetStream(c.stream).stride +
                                       c.offset);
}
// Same address rule as PositionAt. When the coordinates follow a 12-byte position in a 20-byte
// vertex, those of vertex 3 are at byte 72.
Vector2f* UVAt(VertexData& vd, uint32_t i)
{
    const ChannelInfo& c = vd.GetChannel(kVertexChannelTexCoord0);
    return reinterpret_cast<Vector2f*>(vd.GetDataPtr() + vd.GetStream(c.stream).offset + size_t(i) * vd.GetStream(c.stream).stride +
                                       c.offset);
}
}

// The last reference of a buffer block also deletes its device buffers: a
// copy of the render data or a render node may still draw with them while
// any other reference is held.
void ReleaseSpriteMeshBuffers(SpriteMeshBuffers* buffers)
{
    if (buffers == nullptr)
        return;
    // The device buffers go before the reference, because dropping the last reference ends the
    // block that holds their pointers.
    if (buffers->refCount.load(std::memory_order_acquire) == 1)
        DeleteGpuBuffers(*buffers);
    buffers->Release();
}

// Resize takes the channels to add and the channels to remove, so both masks are worked out
// against the present one. A mesh with positions only, asked for positions and first texture
// coordinates, adds the latter and removes nothing.
void SpriteMeshSetVertexCount(SpriteMeshData& mesh, uint32_t vertexCount, uint32_t channelMask)
{
    VertexData& vd = mesh.vertexData;
    const uint32_t current = vd.GetChannelMask();
    // A vertex count without data behind it has nothing to carry over, so the count is first
    // brought to zero and the real resize starts from an empty block.
    if (vd.GetVertexCount() != 0 && vd.GetDataPtr() == nullptr)
        vd.Resize(0, 0, current, kVertexStreamsDefault, kDefaultChannelFormats);
    vd.Resize(vertexCount, channelMask & ~vd.GetChannelMask(), vd.GetChannelMask() & ~channelMask, kVertexStreamsDefault,
              kDefaultChannelFormats);
}

// The buffer is sized in bytes: 6 indices take 12. The format is set back to 16 bits because the
// code here reads and writes indices as uint16_t.
void SpriteMeshSetIndexCount(SpriteMeshData& mesh, uint32_t indexCount)
{
    mesh.indexFormat = kMeshIndexFormat16;
    mesh.indexBuffer.resize_initialized(size_t(indexCount) * 2, 0);
}

void ClearSpriteMesh(SpriteMeshData& mesh)
{
    // The swap hands the old vertex data to the local object, which frees it on leaving the
    // function. Bind poses go too, and the reset index format lets the emptied mesh pass
    // IsSpriteMeshSound.
    VertexData empty(mesh.label);
    mesh.vertexData.Swap(empty);
    mesh.indexBuffer.clear_dealloc();
    mesh.subMeshes.clear_dealloc();
    mesh.bindPoses.clear_dealloc();
    mesh.indexFormat = kMeshIndexFormat16;
}

// Checks from the outside in, so that each step may rely on the one before: whole 16-bit indices,
// vertex data present, each index in range, then each sub-mesh. An empty mesh passes; with no
// vertices, a single index is enough to fail.
bool IsSpriteMeshSound(const SpriteMeshData& mesh)
{
    if (mesh.indexFormat != kMeshIndexFormat16 || (mesh.indexBuffer.size() & 1u) != 0)
        return false;
    const VertexData& vd = mesh.vertexData;
    const uint32_t vertexCount = vd.GetVertexCount();
    if (vertexCount != 0 && (vd.GetDataPtr() == nullptr || (vd.GetChannelMask() & 1u) == 0))
        return false;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data());
    const size_t n = mesh.indexBuffer.size() / 2;
    for (size_t i = 0; i < n; ++i)
        if (indices[i] >= vertexCount)
            return false;
    for (const SubMesh& sm : mesh.subMeshes)
    {
        // The sum is made in 64 bits so that it cannot wrap. A firstByte of 0xFFFFFFFE with 2
        // indices would end at 2 in 32 bits and pass the test below.
        const uint64_t end = uint64_t(sm.firstByte) + uint64_t(sm.indexCount) * 2;
        if ((sm.firstByte & 1u) != 0 || end > mesh.indexBuffer.size())
            return false;
        if (uint64_t(sm.firstVertex) + sm.vertexCount > vertexCount)
            return false;
        // The byte range was checked above, so these reads stay inside the buffer. The indices are
        // tested again with baseVertex added: with 4 vertices, index 3 is valid alone but fails
        // with a baseVertex of 2, since 3 + 2 = 5.
        const uint16_t* first = indices + sm.firstByte / 2;
        for (uint32_t i = 0; i < sm.indexCount; ++i)
            if (uint64_t(first[i]) + sm.baseVertex >= vertexCount)
                return false;
    }
    return true;
}

// ---------------------------------------------------------------------------


SpriteRenderData::SpriteRenderData()
    : textureRect(0, 0, 0, 0),
      textureRectOffset(0, 0),
      atlasRectOffset(-1, -1),
      uvTransform(1, 0, 1, 0),
      downscaleMultiplier(1.0f),
      settingsRaw(0),
      m_MeshData(nullptr),
      m_Buffers(nullptr),
      m_UVsDirty(true),
      m_GpuDirty(true)
{
    // Both blocks exist from the start, so GetMeshData and the count getters can dereference the
    // mesh without a null test. Both flags start dirty, so the first UpdateBuffers call does
    // build.
    void* memory = AllocateWithLabel(sizeof(SpriteMeshData), kMemSprites, alignof(SpriteMeshData));
    m_MeshData = new (memory) SpriteMeshData(kMemSprites);
    m_Buffers = NewBuffers(kMemSprites);
}

SpriteRenderData::SpriteRenderData(const SpriteRenderData& other)
    : texture(other.texture),
      alphaTexture(other.alphaTexture),
      textureRect(other.textureRect),
      textureRectOffset(other.textureRectOffset),
      atlasRectOffset(other.atlasRectOffset),
      uvTransform(other.uvTransform),
      downscaleMultiplier(other.downscaleMultiplier),
      settingsRaw(other.settingsRaw),
      m_MeshData(other.m_MeshData),
      m_Buffers(other.m_Buffers),
      m_UVsDirty(other.m_UVsDirty),
      m_GpuDirty(other.m_GpuDirty)
{
    // The copy shares the blocks and so takes its own reference on each. The flags are copied
    // along because they describe the state of these same blocks.
    if (m_MeshData != nullptr)
        m_MeshData->AddRef();
    if (m_Buffers != nullptr)
        m_Buffers->AddRef();
}

SpriteRenderData& SpriteRenderData::operator=(const SpriteRenderData& other)
{
    if (this == &other)
        return *this;
    // The new references are taken before Release drops the old ones. When just these two objects
    // share a block, its count goes from 2 to 3 and back to 2.
    if (other.m_MeshData != nullptr)
        other.m_MeshData->AddRef();
    if (other.m_Buffers != nullptr)
        other.m_Buffers->AddRef();
    Release();
    texture = other.texture;
    alphaTexture = other.alphaTexture;
    textureRect = other.textureRect;
    textureRectOffset = other.textureRectOffset;
    atlasRectOffset = other.atlasRectOffset;
    uvTransform = other.uvTransform;
    downscaleMultiplier = other.downscaleMultiplier;
    settingsRaw = other.settingsRaw;
    m_MeshData = other.m_MeshData;
    m_Buffers = other.m_Buffers;
    m_UVsDirty = other.m_UVsDirty;
    m_GpuDirty = other.m_GpuDirty;
    return *this;
}

SpriteRenderData::~SpriteRenderData() { Release(); }

void SpriteRenderData::Release()
{
    ReleaseSpriteMeshBuffers(m_Buffers);
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    // With the pointers null, a second Release does nothing, so the destructor may follow an
    // explicit call. MakeMeshDataUnique and MakeBuffersUnique create fresh blocks afterwards.
    m_Buffers = nullptr;
    m_MeshData = nullptr;
}

// To be called before each write to the mesh. A missing block is replaced by an empty one, a sole
// reference is kept as it is, and a shared block is copied so that the other holders do not see
// the change. Pointers or references into the mesh taken earlier may refer to the old block
// afterwards.
void SpriteRenderData::MakeMeshDataUnique()
{
    if (m_MeshData == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(SpriteMeshData), kMemSprites, alignof(SpriteMeshData));
        m_MeshData = new (memory) SpriteMeshData(kMemSprites);
        return;
    }
    if (m_MeshData->refCount.load(std::memory_order_acquire) == 1)
        return;
    SpriteMeshData* copy = SpriteMeshData::CopyConstruct(*m_MeshData, kMemSprites);
    m_MeshData->Release();
    m_MeshData = copy;
}

// Needs a mesh block: after Release, MakeMeshDataUnique has to run first. While the extra
// reference is held, MakeMeshDataUnique sees the block as shared and copies it.
SpriteMeshData* SpriteRenderData::AcquireMeshData() const
{
    m_MeshData->AddRef();
    return m_MeshData;
}

SpriteMeshData* SpriteRenderData::AcquireUniqueMeshData()
{
    MakeMeshDataUnique();
    return AcquireMeshData();
}

// Unlike the mesh, a shared buffer block is replaced by an empty one and not copied, since its
// content can be rebuilt from the mesh. It does not set m_GpuDirty; callers mark or rebuild the
// buffers themselves.
void SpriteRenderData::MakeBuffersUnique()
{
    if (m_Buffers != nullptr && m_Buffers->refCount.load(std::memory_order_acquire) == 1)
        return;
    ReleaseSpriteMeshBuffers(m_Buffers);
    m_Buffers = NewBuffers(kMemVertexData);
}

void SpriteRenderData::InvalidateBuffers()
{
    MakeBuffersUnique();
    DeleteGpuBuffers(*m_Buffers);
    // Marks the texture coordinates as well as the buffers, so the next GenerateUVs call
    // recomputes them before the upload.
    SetDirty();
}

void SpriteRenderData::UpdateBuffers()
{
    if (!m_GpuDirty)
        return;
    // Other holders of the old block keep their buffers. Only this object's own block is emptied
    // and refilled.
    MakeBuffersUnique();
    DeleteGpuBuffers(*m_Buffers);
    GfxDevice* device = GetGfxDevicePtr();
    // The extra reference holds the mesh block for the whole upload, and is dropped once the
    // vertex format has been taken from its channels.
    SpriteMeshData* mesh = AcquireMeshData();
    const VertexData& vd = mesh->vertexData;
    if (device != nullptr)
    {
        for (uint32_t s = 0; s < kVertexStreamCount; ++s)
        {
            const VertexStream& stream = vd.GetStream(s);
            // An unused stream is skipped, and its entry stays as DeleteGpuBuffers reset it. For a
            // used one the size is count times stride, for example 4 vertices of 20 bytes giving
            // 80.
            if (vd.GetVertexCount() == 0 || stream.channelMask == 0 || vd.GetDataPtr() == nullptr)
                continue;
            GfxBufferDesc desc;
            desc.size = uint64_t(vd.GetVertexCount()) * stream.stride;
            desc.target = kGfxBufferTargetVertex;
            desc.usage = kGfxBufferUsageStatic;
            desc.stride = stream.stride;
            MeshBufferEntry& entry = m_Buffers->streams[s];
            entry.buffer = device->CreateBuffer(&desc);
            entry.stride = stream.stride;
            entry.desc = desc;
            device->UpdateBuffer(entry.buffer, vd.GetDataPtr() + stream.offset, 0);
            device->SetBufferName(entry.buffer, "Sprite-Mesh-VB");
        }
        const uint32_t indexCount = mesh->GetIndexCount();
        if (indexCount != 0)
        {
            GfxBufferDesc desc;
            desc.size = uint64_t(indexCount) * 2;
            desc.target = kGfxBufferTargetIndex;
            desc.usage = kGfxBufferUsageStatic;
            desc.stride = 2;
            MeshBufferEntry& entry = m_Buffers->indexBuffer;
            entry.buffer = device->CreateBuffer(&desc);
            entry.stride = 2;
            entry.desc = desc;
            device->UpdateBuffer(entry.buffer, mesh->indexBuffer.data(), 0);
            device->SetBufferName(entry.buffer, "Sprite-Mesh-IB");
        }
    }
    MeshVertexFormatManager* manager = GetMeshVertexFormatManager();
    VertexChannelsInfo channels;
    std::memcpy(channels.channels, vd.GetChannels(), sizeof(channels.channels));
    m_Buffers->vertexFormat = manager != nullptr ? manager->GetVertexLayout(channels) : nullptr;
    mesh->Release();
    m_GpuDirty = false;
}

// Builds a rectangle of two triangles around the pivot, where offset is the pivot's distance from
// the centre in pixels and p the pixels per unit. p divides the positions and so must not be zero.
void SpriteRenderData::GenerateQuad(const Rectf& rect, const Vector2f& offset, float p)
{
    // Scale and shift per axis that undo the positions below. For a 100 x 50 rectangle at (0, 0)
    // with offset 0 and p = 100, this is (100, 50, 100, 25): the left edge at -0.5 gives -0.5 *
    // 100 + 50 = 0 and the top edge at 0.25 gives 0.25 * 100 + 25 = 50. A nonzero offset cancels
    // out in the same way.
    uvTransform = Vector4f(p, rect.x + rect.width * 0.5f + offset.x, p, rect.y + rect.height * 0.5f + offset.y);
    MakeMeshDataUnique();
    SpriteMeshData& mesh = *m_MeshData;
    SpriteMeshSetVertexCount(mesh, 4, kSpriteQuadChannels);
    SpriteMeshSetIndexCount(mesh, 6);
    const float a = rect.width * 0.5f, b = rect.height * 0.5f;
    const Vector3f positions[4] = {
        Vector3f((-a - offset.x) / p, (b - offset.y) / p, 0.0f),
        Vector3f((a - offset.x) / p, (b - offset.y) / p, 0.0f),
        Vector3f((-a - offset.x) / p, (-b - offset.y) / p, 0.0f),
        Vector3f((a - offset.x) / p, (-b - offset.y) / p, 0.0f),
    };
    // The coordinates are only placeholders; SetDirty below makes the next GenerateUVs call fill
    // them in.
    for (uint32_t i = 0; i < 4; ++i)
    {
        *PositionAt(mesh.vertexData, i) = positions[i];
        *UVAt(mesh.vertexData, i) = Vector2f(0, 0);
    }
    // The corners are top left, top right, bottom left and bottom right, with y pointing up. Both
    // triangles run clockwise and share the edge between corners 1 and 2.
    static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(mesh.indexBuffer.data(), kIndices, sizeof(kIndices));
    mesh.subMeshes.clear();
    SubMesh sm;
    sm.firstByte = 0;
    sm.indexCount = 6;
    sm.topology = kMeshTopologyTriangles;
    sm.vertexCount = 4;
    mesh.subMeshes.push_back(sm);
    SetDirty();
}

// Hands the outline generator this object's own mesh, outRect and uvTransform to write to, and
// falls back to the plain quad when no triangles come out.
void SpriteRenderData::GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& outRect, bool isPolygon,
                                         float pixelsToUnits, float detail)
{
    MakeMeshDataUnique();
    SpriteMeshData* mesh = AcquireMeshData();
    // Starts as the full rectangle moved to the origin, and is then passed to the generator as its
    // bounds.
    outRect = Rectf(0, 0, rect.width, rect.height);
    SpriteOutlineSettings settings;
    settings.alphaTolerance = 0;
    settings.holeDetection = true;
    // Limited to 32, so an extrude of 100 is treated as 32. The limit is applied before the
    // conversion to a signed value, so a huge number cannot turn negative.
    settings.dilation = int32_t(extrude > 32u ? 32u : extrude);
    settings.extrusion = 1.0f;
    settings.isPolygon = isPolygon;
    settings.pixelsPerUnit = pixelsToUnits;
    settings.detail = detail;
    SpriteOutlineOutput output;
    output.mesh = mesh;
    output.bounds = &outRect;
    output.placement = &uvTransform;
    GenerateSpriteOutline(texture.GetInstanceID(), rect, offset, settings, output);
    if (mesh->GetIndexCount() == 0)
    {
        mesh->subMeshes.clear();
        // Dropped before GenerateQuad, whose MakeMeshDataUnique would otherwise count two
        // references and copy the block for nothing.
        mesh->Release();
        GenerateQuad(rect, offset, pixelsToUnits);
        return;
    }
    mesh->Release();
    SetDirty();
}

// Recomputes the texture coordinates when they are dirty or when force is set. The early returns
// leave m_UVsDirty set, so a sprite whose texture is not there yet is tried again on the next
// call.
void SpriteRenderData::GenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (!m_UVsDirty && !force)
        return;
    Texture2D* tex = ResolveTexture();
    if (tex == nullptr)
        return;
    // With this bit set the mesh keeps the coordinates it has. A forced call overrides that and
    // clears the bit, so later changes regenerate them normally.
    if ((settingsRaw & kSpriteSettingKeepUVs) != 0 && !force)
        return;
    settingsRaw &= ~kSpriteSettingKeepUVs;
    MakeMeshDataUnique();
    VertexData& vd = m_MeshData->vertexData;
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    // The accessors cast straight to float vectors, so other formats or fewer than two coordinate
    // components are left alone. The dirty flag is cleared even then, which avoids repeating the
    // test on each call.
    if ((vd.GetChannelMask() & mask) == mask && vd.GetDataPtr() != nullptr &&
        vd.GetChannel(kVertexChannelPosition).format == kVertexFormatFloat32 &&
        vd.GetChannel(kVertexChannelTexCoord0).format == kVertexFormatFloat32 &&
        vd.GetChannel(kVertexChannelTexCoord0).GetDimension() >= 2)
    {
        const VertexStream& ps = vd.GetStream(vd.GetChannel(kVertexChannelPosition).stream);
        const VertexStream& us = vd.GetStream(vd.GetChannel(kVertexChannelTexCoord0).stream);
        SpriteUVGeneration g;
        g.positions = reinterpret_cast<const uint8_t*>(PositionAt(vd, 0));
        g.positionStride = ps.stride;
        g.uvs = reinterpret_cast<uint8_t*>(UVAt(vd, 0));
        g.uvStride = us.stride;
        g.count = vd.GetVertexCount();
        g.textureWidth = float(tex->GetDataWidth());
        g.textureHeight = float(tex->GetDataHeight());
        g.uvTransform = uvTransform;
        g.rect = rect;
        g.pivot = pivot;
        g.textureRect = textureRect;
        g.offset = textureRectOffset;
        g.scale = downscaleMultiplier;
        // Taken from bits 2 to 5 of settingsRaw; a value of 0x4 there gives 1.
        g.flipMode = GetPackingRotation();
        GenerateSpriteUVs(g);
    }
    m_UVsDirty = false;
    // The vertex data has changed, so buffers uploaded earlier are out of date.
    m_GpuDirty = true;
}

// Stores bone weights as two vertex channels in a stream of their own. A null pointer or a count
// of zero or less removes those channels and keeps the other vertex data.
void SpriteRenderData::SetSourceSkin(const BoneWeights4* weights, int32_t count)
{
    MakeMeshDataUnique();
    VertexData& vd = m_MeshData->vertexData;
    if (count <= 0 || weights == nullptr)
    {
        if ((vd.GetChannelMask() & kBoneChannels) != 0)
            vd.Resize(vd.GetVertexCount(), 0, kBoneChannels, vd.GetStreamsLayout(), vd.GetChannelFormats());
        m_GpuDirty = true;
        return;
    }
    // Positions, normals and tangents in stream 0; the rest in stream 1 when
    // any of colour and texture coordinates is present; the skin one further.
    VertexStreamsLayout layout;
    const bool hasExtra = (vd.GetChannelMask() & 0xFF8u) != 0;
    uint32_t k = 0;
    for (uint32_t c = 0; c < kVertexChannelCount; ++c)
    {
        uint32_t stream = 0;
        if (c >= 3 && c <= 11)
            stream = hasExtra ? 1 : 0;
        else if (c >= 12)
            stream = hasExtra ? 2 : 1;
        // Each byte holds the stream in the high half and the channel in the low half. With extra
        // channels present, channel 4 becomes 0x14 and channel 12 becomes 0x2C; without them,
        // channel 12 becomes 0x1C.
        layout.channels[k++] = uint8_t(stream << 4 | c);
    }
    VertexChannelFormats formats = vd.GetChannelFormats();
    formats.channels[kVertexChannelBlendWeights] = {kVertexFormatFloat32, 4};
    formats.channels[kVertexChannelBlendIndices] = {kVertexFormatSInt32, 4};
    // The larger of the two counts, so that the copy below fits and no existing vertex is lost.
    const uint32_t vertexCount = vd.GetVertexCount() > uint32_t(count) ? vd.GetVertexCount() : uint32_t(count);
    vd.Resize(vertexCount, kBoneChannels & ~vd.GetChannelMask(), 0, layout, formats);
    if (vd.GetDataPtr() != nullptr)
    {
        const VertexStream& stream = vd.GetStream(vd.GetChannel(kVertexChannelBlendWeights).stream);
        // The block copy is right only when one vertex of the stream has exactly the size of
        // BoneWeights4, with nothing else interleaved.
        if (stream.stride == sizeof(BoneWeights4))
            std::memcpy(vd.GetDataPtr() + stream.offset, weights, size_t(count) * sizeof(BoneWeights4));
    }
    // Weights do not enter into the texture coordinates, so only the buffers are marked.
    m_GpuDirty = true;
}

// Returns null for an unset reference, for an object that cannot be resolved and for one of
// another type; the type test has to come before the cast.
Texture2D* SpriteRenderData::ResolveTexture() const
{
    if (texture.GetInstanceID() == 0)
        return nullptr;
    Object* object = PPtrResolve(texture.GetInstanceID());
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// The mesh stays the sprite's own. settingsRaw is replaced as a whole, so the atlas entry also
// decides the packing rotation and whether existing coordinates are kept. The coordinates depend
// on these fields, hence SetDirty.
void SpriteRenderData::ApplyAtlasData(const SpriteAtlasData& data)
{
    texture = data.texture;
    alphaTexture = data.alphaTexture;
    textureRect = data.textureRect;
    textureRectOffset = data.textureRectOffset;
    atlasRectOffset = data.atlasRectOffset;
    uvTransform = data.uvTransform;
    downscaleMultiplier = data.downscaleMultiplier;
    settingsRaw = data.settingsRaw;
    SetDirty();
}

// ---------------------------------------------------------------------------
// Serialized form

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    constexpr bool kTreeRead = std::is_same_v<TransferFunction, TypeTreeReadVisitor>;
    transfer.SetVersion(3);
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    // Reading writes into the mesh, so it must not be shared with copies. Writing only reads it
    // and leaves the block shared.
    if (transfer.IsReading())
        MakeMeshDataUnique();
    SpriteMeshData& mesh = *m_MeshData;
    const bool hadSubMeshes = transfer.Transfer(mesh.subMeshes, "m_SubMeshes", 1);
    transfer.Align();
    // Only the type-tree reader can meet older layouts. It takes the old branch when the stored
    // version is 1 or lower and no sub-meshes were found; the other visitors use the current form.
    bool modern = true;
    if constexpr (kTreeRead)
        modern = !transfer.IsVersionAtMost(1) || hadSubMeshes;
    if (modern)
    {
        transfer.Transfer(mesh.indexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(mesh.vertexData, "m_VertexData", 1);
        transfer.Transfer(mesh.bindPoses, "m_Bindpose", 1);
        transfer.Align();
        if constexpr (kTreeRead)
        {
            // Up to version 2 the weights were a separate array. They are merged after the vertex
            // data has been read, because SetSourceSkin adds its channels to the vertices already
            // there.
            if (transfer.IsVersionAtMost(2))
            {
                dynamic_array<BoneWeights4> skin(kMemTempAlloc);
                transfer.Transfer(skin, "m_SourceSkin", 1);
                transfer.Align();
                SetSourceSkin(skin.data(), int32_t(skin.size()));
            }
        }
    }
    else if constexpr (kTreeRead)
    {
        dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // The oldest form has separate vertex and index lists and no sub-meshes. It is converted
        // into the current mesh with a single sub-mesh covering all indices, and skipped if either
        // list is empty.
        if (!vertices.empty() && !indices.empty() && vertices.size() <= 0xFFFFFFu)
        {
            SpriteMeshSetIndexCount(mesh, uint32_t(indices.size()));
            std::memcpy(mesh.indexBuffer.data(), indices.data(), indices.size() * 2);
            SpriteMeshSetVertexCount(mesh, uint32_t(vertices.size()), kSpriteQuadChannels);
            for (uint32_t i = 0; i < vertices.size(); ++i)
            {
                *PositionAt(mesh.vertexData, i) = vertices[i].pos;
                *UVAt(mesh.vertexData, i) = vertices[i].uv;
            }
            mesh.subMeshes.clear();
            SubMesh sm;
            sm.indexCount = uint32_t(indices.size());
            sm.vertexCount = uint32_t(vertices.size());
            mesh.subMeshes.push_back(sm);
        }
    }
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(atlasRectOffset, "atlasRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    // Stored meshes drive the draw ranges: a sub-mesh outside the index bytes
    // or an index past the vertices leaves the mesh empty (drawn as incomplete).
    if (transfer.IsReading())
    {
        // Runs after both branches, so converted old meshes are checked as well as current ones.
        // SetDirty follows in either case, so coordinates and buffers from before the load are not
        // reused.
        if (!IsSpriteMeshSound(mesh))
            ClearSpriteMesh(mesh);
        SetDirty();
    }
}

// The template body is in this source file, so other sources can link only against the visitor
// types instantiated here. A new visitor needs its own line.
template void SpriteRenderData::Transfer(BinaryWriteVisitor&);
template void SpriteRenderData::Transfer(BinaryReadVisitor&);
template void SpriteRenderData::Transfer(PPtrRemapVisitor&);
template void SpriteRenderData::Transfer(TypeTreeBuildVisitor&);
template void SpriteRenderData::Transfer(TypeTreeReadVisitor&);
