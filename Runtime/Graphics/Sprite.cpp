/*
 * Builds and maintains a sprite: a rectangle of a texture with its pivot, border, mesh, physics
 * outline and optional atlas binding. Initialize fills the geometry and the render data m_RD,
 * BindToAtlas may then overlay atlas data on it, and PrepareRenderData brings UVs and GPU buffers
 * up to date before use. The queries derive padding, UVs and bounds from m_Rect, m_Offset,
 * m_PixelsToUnits and m_RD, so these have to stay consistent with one another. Users hang in an
 * intrusive list, through which they are told of an atlas change or of the sprite's destruction.
 * Sprite IDs come from one process-wide free list, taken in AwakeAfterLoad and given back on
 * cleanup or destruction.
 */
#include "Runtime/Graphics/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "Runtime/2D/Common/SpriteOutlineDriver.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/ResourceIDFreeList.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/serialize/SerializeGUID.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Sprite, &NamedObject::s_TypeRecord, "Sprite", "", 213, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Sprite)

namespace
{
// Transfer flags of the in-memory copy (cloning, copying serialized state).
constexpr uint32_t kInMemoryCopyFlags = 0x4000;

// Guards the creation and the reset of the generator pointer, so two first callers cannot each
// build a list.
std::mutex s_SpriteIDLock;
std::unique_ptr<ResourceIDFreeList> s_SpriteIDGenerator;

// Reads x and y of vertex i straight from the interleaved stream and ignores any further
// component. Nothing is checked here: the caller must have made sure that the data exists and that
// positions are 32-bit floats, as GetVerticesArray does.
Vector2f PositionOf(const VertexData& vd, uint32_t i)
{
    const ChannelInfo& c = vd.GetChannel(kVertexChannelPosition);
    const VertexStream& s = vd.GetStream(c.stream);
    // The index is widened to size_t before the multiplication so that a large mesh cannot
    // overflow 32 bits.
    const float* p = reinterpret_cast<const float*>(vd.GetDataPtr() + s.offset + size_t(i) * s.stride + c.offset);
    return Vector2f(p[0], p[1]);
}
}

// Creates the list on first use, so no start-up call is needed; after DestroySpriteIDGenerator the
// next call builds a fresh, empty one.
ResourceIDFreeList& GetSpriteIDGenerator()
{
    std::lock_guard<std::mutex> lock(s_SpriteIDLock);
    if (!s_SpriteIDGenerator)
        s_SpriteIDGenerator.reset(new ResourceIDFreeList(kMemResource));
    return *s_SpriteIDGenerator;
}

void DestroySpriteIDGenerator()
{
    std::lock_guard<std::mutex> lock(s_SpriteIDLock);
    s_SpriteIDGenerator.reset();
}

// Hashes a fixed 24-byte image of the key, 16 bytes of the GUID and 8 of the second part, instead
// of the struct's memory. Padding and the machine's byte order therefore have no influence. A GUID
// word 0x11223344, for example, is laid down as 44 33 22 11.
uint32_t HashSpriteRenderDataKey(const SpriteRenderDataKey& key)
{
    uint8_t bytes[24];
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(key.first.data[i] >> (8 * b));
    const uint64_t second = uint64_t(key.second);
    for (int b = 0; b < 8; ++b)
        bytes[16 + b] = uint8_t(second >> (8 * b));
    // Both values are seeds on the way in and results on the way out, so they must start from the
    // same constants for equal keys to hash equally.
    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(bytes, sizeof(bytes), &h1, &h2);
    // Folds all 128 bits into 32 by xor, so that every part of the result contributes.
    return uint32_t(h1) ^ uint32_t(h1 >> 32) ^ uint32_t(h2) ^ uint32_t(h2 >> 32);
}

template<class TransferFunction>
void SpriteRenderDataKey::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

template<class TransferFunction>
void SpriteBone::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    // The name has a variable length; aligning after it puts the numbers that follow back on an
    // aligned offset.
    transfer.Align();
    transfer.Transfer(position, "position", kFieldMetaFlowStyle);
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(length, "length");
    transfer.Transfer(parentId, "parentId");
}

// The template body lives in this source file, so other translation units can link only against
// the visitors instantiated here. Using the key with a further visitor elsewhere needs another
// line.
template void SpriteRenderDataKey::Transfer(BinaryWriteVisitor&);
template void SpriteRenderDataKey::Transfer(BinaryReadVisitor&);
template void SpriteRenderDataKey::Transfer(PPtrRemapVisitor&);
template void SpriteRenderDataKey::Transfer(TypeTreeBuildVisitor&);
template void SpriteRenderDataKey::Transfer(TypeTreeReadVisitor&);

// ---------------------------------------------------------------------------
// Users

void SpriteUser::AttachToSprite(Sprite* sprite)
{
    if (sprite == nullptr)
    {
        // Attaching to null is the way to detach.
        m_SpriteUserNode.RemoveFromList();
        return;
    }
    List<SpriteUser>& users = sprite->GetUsers();
    if (&users.head == &m_SpriteUserNode)
        return;
    users.push_back(m_SpriteUserNode);
}

// ---------------------------------------------------------------------------
// Life

Sprite::Sprite(MemLabelId label)
    : NamedObject(label),
      m_Rect(0, 0, 0, 0),
      m_Offset(0, 0),
      m_Border(0, 0, 0, 0),
      m_Pivot(0, 0),
      m_PixelsToUnits(100.0f),
      m_Extrude(0),
      m_IsPolygon(false),
      m_AtlasTags(label),
      m_PhysicsShape(label),
      m_Bones(kMemDynamicArray),
      m_SpriteID(0)
{
}

Sprite::~Sprite()
{
    // Users that outlive the sprite (destroyed without clean-up) must not
    // keep links into its list.
    while (ListNode<SpriteUser>* node = m_Users.first())
        node->RemoveFromList();
    // CleanupBeforeDestroy sets the ID to zero after releasing it, so an ID goes back once even
    // when both paths run.
    if (m_SpriteID != 0)
        GetSpriteIDGenerator().Release(m_SpriteID);
}

void Sprite::CleanupBeforeDestroy()
{
    // Each user unlinks itself or is unlinked here; walk from the head each
    // time so that a user leaving the list on its own is not skipped.
    dynamic_array<SpriteUser*> users(kMemTempAlloc);
    // The owners are copied out first because OnSpriteDestroyed may unlink nodes, which would
    // break a walk over the live list.
    for (ListNode<SpriteUser>* node = m_Users.first(); node != nullptr; node = m_Users.nextOf(node))
        users.push_back(node->owner);
    for (SpriteUser* user : users)
        user->OnSpriteDestroyed();
    while (ListNode<SpriteUser>* node = m_Users.first())
        node->RemoveFromList();
    // Released after the callbacks, so users still find the render data in place while they react.
    m_RD.Release();
    if (m_SpriteID != 0)
        GetSpriteIDGenerator().Release(m_SpriteID);
    m_SpriteID = 0;
    Super::CleanupBeforeDestroy();
}

// May run repeatedly on one sprite, as Create does: the atlas binding is tried again each time,
// while the ID is acquired only if there is none yet. Bit 4 of the mode suppresses the search for
// an atlas through the manager; an atlas already referenced is still applied.
void Sprite::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    BindToAtlas((mode & 4) == 0);
    if (m_SpriteID == 0)
        m_SpriteID = GetSpriteIDGenerator().AcquireIndex();
}

Sprite* Sprite::Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit, uint32_t extrude,
                       int32_t meshType, const Vector4f& border, bool generateFallbackPhysicsShape)
{
    Sprite* sprite = CreateObjectOfType<Sprite>(kMemBaseObject);
    if (sprite == nullptr)
        return nullptr;
    sprite->Reset();
    // Mode 4 keeps a sprite built at run time from being matched to an atlas. The second call,
    // after Initialize, keeps the ID acquired here.
    sprite->AwakeAfterLoad(4);
    sprite->Initialize(texture, rect, pivot, extrude, meshType, border, false, pixelsPerUnit, -1.0f,
                       generateFallbackPhysicsShape);
    sprite->AwakeAfterLoad(4);
    return sprite;
}

// Sets the geometry in pixels and builds either a tight mesh or a quad. The order matters: the
// mesh builders take m_Offset and m_PixelsToUnits, and the physics shape reads the mesh, texture
// and rectangle, so all of these are assigned first.
void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, int32_t meshType,
                        const Vector4f& border, bool isPolygon, float pixelsPerUnit, float detail,
                        bool generateFallbackPhysicsShape)
{
    // A tight mesh is considered only from 32 pixels in both directions; a 64 by 31 rectangle gets
    // a quad.
    const bool tight = meshType == kSpriteMeshTypeTight && rect.width >= 32.0f && rect.height >= 32.0f;
    const bool textureReadable = texture != nullptr && texture->IsReadable();
    m_Rect = rect;
    m_Pivot = pivot;
    // The pivot relative to the centre of the rectangle, in pixels. The rectangle's position
    // cancels out: a width of 64 with pivot.x 0.25 gives 16 - 32 = -16.
    m_Offset = Vector2f(rect.x + rect.width * pivot.x - (rect.x + rect.width * 0.5f),
                        rect.y + rect.height * pivot.y - (rect.y + rect.height * 0.5f));
    // A zero or negative value keeps the previous scale, since the queries divide by it.
    if (pixelsPerUnit > 0.0f)
        m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    m_RD.texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    // Polygon sprites take the mesh path whatever their size and even without a readable texture;
    // otherwise tracing needs both the tight request and readable pixels.
    if (isPolygon || (tight && textureReadable))
    {
        // This rectangle is relative to the sprite's own corner; the origin of rect is added back
        // below to get texture coordinates.
        Rectf r(0, 0, rect.width, rect.height);
        m_RD.GenerateTightMesh(rect, m_Offset, extrude, r, isPolygon, m_PixelsToUnits, detail);
        m_RD.textureRect = Rectf(rect.x + r.x, rect.y + r.y, r.width, r.height);
        m_RD.settingsRaw |= kSpriteSettingMeshTight;
    }
    else
    {
        m_RD.GenerateQuad(rect, m_Offset, m_PixelsToUnits);
        m_RD.textureRect = rect;
        // Bit 6 takes the lowest bit of the requested mesh type, even though a quad was built. The
        // other setting bits are left alone.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~kSpriteSettingMeshTight) | ((uint32_t(meshType) & 1u) << 6);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    if (generateFallbackPhysicsShape)
    {
        // GeneratePhysicsShape appends, so the old outlines must go first. If the texture is
        // unreadable and the sprite is no polygon, the shape stays empty.
        m_PhysicsShape.clear();
        if (textureReadable || isPolygon)
            GeneratePhysicsShape(200, true, m_PhysicsShape, 0, 0.25f);
    }
}

// Appends outlines in units to the list without clearing it. A polygon sprite contributes the
// outline of its existing mesh; any other sprite is traced from its texture.
void Sprite::GeneratePhysicsShape(int32_t alphaTolerance, bool holeDetection, SpriteOutlineList& outlines, int32_t extrude,
                                  float detail) const
{
    if (m_IsPolygon)
    {
        const SpriteMeshData& mesh = m_RD.GetMeshData();
        const VertexData& vd = mesh.vertexData;
        // The outline extraction reads 16-bit indices, so any other index format, like an empty
        // mesh, leaves the list unchanged.
        if (vd.GetVertexCount() == 0 || vd.GetDataPtr() == nullptr || mesh.indexFormat != kMeshIndexFormat16)
            return;
        const ChannelInfo& c = vd.GetChannel(kVertexChannelPosition);
        const VertexStream& s = vd.GetStream(c.stream);
        dynamic_array<Vector2f> outline(kMemTempAlloc);
        ExtractMeshOutline(reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data()), mesh.GetIndexCount(),
                           vd.GetDataPtr() + s.offset + c.offset, s.stride, vd.GetVertexCount(), outline);
        outlines.resize_initialized(outlines.size() + 1);
        outlines.back() = outline;
        return;
    }
    SpriteOutlineSettings settings;
    settings.alphaTolerance = alphaTolerance;
    settings.holeDetection = holeDetection;
    // A negative extrude means the sprite's own value, capped at 32; zero or more is used as
    // given. With m_Extrude 40, passing -1 dilates by 32 and passing 0 by nothing.
    settings.dilation = extrude < 0 ? int32_t(m_Extrude > 32u ? 32u : m_Extrude) : extrude;
    settings.extrusion = 1.0f;
    settings.pixelsPerUnit = m_PixelsToUnits;
    settings.detail = detail;
    SpriteOutlineList traced(kMemTempAlloc);
    SpriteOutlineOutput output;
    output.outlines = &traced;
    GenerateSpriteOutline(m_RD.texture.GetInstanceID(), m_Rect, m_Offset, settings, output);
    // Traced points are in pixels: at 100 pixels per unit, a point at x 50 ends up at 0.5.
    const float inverse = 1.0f / m_PixelsToUnits;
    for (dynamic_array<Vector2f>& outline : traced)
    {
        for (Vector2f& p : outline)
            p = Vector2f(p.x * inverse, p.y * inverse);
        outlines.resize_initialized(outlines.size() + 1);
        outlines.back() = outline;
    }
}

// ---------------------------------------------------------------------------
// Atlas binding

bool Sprite::BindToAtlas(bool lookup)
{
    SpriteAtlas* atlas = static_cast<SpriteAtlas*>(m_SpriteAtlas.ResolveChecked());
    if (lookup && atlas == nullptr && !m_AtlasTags.empty())
        if (SpriteAtlasManager* manager = GetSpriteAtlasManager())
            if (SpriteAtlas* found = manager->GetAtlasForSprite(GetInstanceID()))
            {
                m_SpriteAtlas = found;
                atlas = found;
            }
    if (atlas == nullptr)
        return false;
    const SpriteAtlasData* data = atlas->GetRenderData(m_RenderDataKey);
    if (data == nullptr)
        return false;
    m_RD.ApplyAtlasData(*data);
    return true;
}

void Sprite::SetAtlas(InstanceID atlas)
{
    m_SpriteAtlas.SetInstanceID(atlas);
    BindToAtlas(true);
    // Users are told even when the binding failed, because the reference itself has changed.
    NotifyUsersChanged();
}

void Sprite::NotifyUsersChanged()
{
    // Copied first for the same reason as in CleanupBeforeDestroy: a callback may attach its user
    // to another sprite and so change the list.
    dynamic_array<SpriteUser*> users(kMemTempAlloc);
    for (ListNode<SpriteUser>* node = m_Users.first(); node != nullptr; node = m_Users.nextOf(node))
        users.push_back(node->owner);
    for (SpriteUser* user : users)
        user->OnSpriteChanged();
}

// ---------------------------------------------------------------------------
// Queries

Vector4f Sprite::GetPadding() const
{
    // Empty margin between the full rectangle and the part kept in the texture, as left, bottom,
    // right, top. A 100 by 80 sprite with a 60 by 50 texture rectangle at offset (10, 20) gives
    // (10, 20, 30, 10).
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& to = m_RD.textureRectOffset;
    return Vector4f(to.x, to.y, m_Rect.width - (to.x + tr.width), m_Rect.height - (to.y + tr.height));
}

Vector4f Sprite::GetOuterUVs() const
{
    Texture2D* texture = m_RD.ResolveTexture();
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    // The texture rectangle is in pixels before downscaling, so the multiplier is applied along
    // with the texel size. With multiplier 1 and a texel size of 1/256, x 64 becomes u 0.25.
    const float s = m_RD.downscaleMultiplier;
    const Vector2f texel = texture->GetTexelSize();
    const Rectf& r = m_RD.textureRect;
    return Vector4f(s * texel.x * r.x, s * texel.y * r.y, s * texel.x * (r.x + r.width), s * texel.y * (r.y + r.height));
}

Vector4f Sprite::GetInnerUVs() const
{
    Texture2D* texture = m_RD.ResolveTexture();
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    const float s = m_RD.downscaleMultiplier;
    const Vector2f texel = texture->GetTexelSize();
    const Rectf& r = m_RD.textureRect;
    const Vector4f p = GetPadding();
    // Borders count from the full rectangle, but the texture rectangle has lost its padding, so
    // the padding is taken off each border. A left border of 16 with 10 of padding starts the
    // inner area 6 pixels into the texture rectangle.
    return Vector4f(s * texel.x * (r.x + m_Border.x - p.x), s * texel.y * (r.y + m_Border.y - p.y),
                    s * texel.x * (r.x + r.width - (m_Border.z - p.z)), s * texel.y * (r.y + r.height - (m_Border.w - p.w)));
}

// Bounds in units around the pivot. A 100 by 50 sprite at 100 pixels per unit with pivot (0, 0)
// spans x 0 to 1 and y 0 to 0.5; flipX mirrors that to -1 to 0.
AABB Sprite::GetBounds(bool flipX, bool flipY, bool pivotIndependent) const
{
    float fx = 0.5f, fy = 0.5f, ox = 0.0f, oy = 0.0f;
    if (pivotIndependent)
    {
        // Half extents large enough to hold the sprite on either side of the pivot: 0.5 of the
        // size for a centred pivot, the whole size for a pivot on an edge. The box is symmetric
        // about the origin, so flipping does not alter it.
        fx = std::fabs(m_Pivot.x - 0.5f) + 0.5f;
        fy = std::fabs(m_Pivot.y - 0.5f) + 0.5f;
    }
    else
    {
        ox = m_Offset.x / m_PixelsToUnits;
        oy = m_Offset.y / m_PixelsToUnits;
    }
    const float w = m_Rect.width / m_PixelsToUnits * fx;
    const float h = m_Rect.height / m_PixelsToUnits * fy;
    float xmin = -w - ox, xmax = w - ox, ymin = -h - oy, ymax = h - oy;
    if (flipX)
    {
        // Mirroring swaps the ends as well as the signs; both are computed before either is
        // overwritten so that the minimum stays below the maximum.
        const float a = -xmax, b = -xmin;
        xmin = a;
        xmax = b;
    }
    if (flipY)
    {
        const float a = -ymax, b = -ymin;
        ymin = a;
        ymax = b;
    }
    // The small depth keeps the box of a flat sprite from having zero volume.
    return AABB(Vector3f((xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, 0.0f),
                Vector3f((xmax - xmin) * 0.5f, (ymax - ymin) * 0.5f, 0.1f));
}

bool Sprite::IsRenderMeshReady() const
{
    return m_RD.HasGpuBuffers() && !m_RD.AreUVsDirty() && !m_RD.IsGpuDirty();
}

// Returns false, with nothing generated, if there is no texture and the settings do not permit
// drawing without one. UVs come before the buffers because the upload has to contain them.
bool Sprite::PrepareRenderData(bool buildGpuBuffers)
{
    if (m_RD.ResolveTexture() == nullptr && (m_RD.settingsRaw & kSpriteSettingDrawWithoutTexture) == 0)
        return false;
    m_RD.GenerateUVs(false, m_Pivot, m_Rect);
    if (buildGpuBuffers)
        m_RD.UpdateBuffers();
    return true;
}

// ---------------------------------------------------------------------------
// Arrays for scripts

ScriptingArrayPtr Sprite::GetVerticesArray() const
{
    // The acquired mesh is held until the copy is done and must be released on every path out.
    // Missing or non-float positions give an empty array, not null.
    SpriteMeshData* mesh = m_RD.AcquireMeshData();
    const VertexData& vd = mesh->vertexData;
    const bool present = vd.GetDataPtr() != nullptr && (vd.GetChannelMask() & 1u) != 0 &&
                         vd.GetChannel(kVertexChannelPosition).format == kVertexFormatFloat32;
    const int32_t n = present ? int32_t(vd.GetVertexCount()) : 0;
    ScriptingArrayPtr array = ScriptingArrayNew(GetCoreScriptingClasses().vector2, sizeof(Vector2f), n);
    // The array allocation can fail, so its pointer is tested before each write.
    for (int32_t i = 0; i < n && array.Get() != nullptr; ++i)
        *static_cast<Vector2f*>(ScriptingArrayElementPtr(array.Get(), i, sizeof(Vector2f))) = PositionOf(vd, uint32_t(i));
    mesh->Release();
    return array;
}

ScriptingArrayPtr Sprite::GetTrianglesArray() const
{
    SpriteMeshData* mesh = m_RD.AcquireMeshData();
    // The buffer is counted in bytes and its indices take two each: 12 bytes are the 6 indices of
    // a quad.
    const int32_t n = int32_t(mesh->indexBuffer.size() / 2);
    ScriptingArrayPtr array = ScriptingArrayNew(FindCorlibClass("System", "UInt16"), sizeof(uint16_t), n);
    if (array.Get() != nullptr && n > 0)
        std::memcpy(ScriptingArrayElementPtr(array.Get(), 0, sizeof(uint16_t)), mesh->indexBuffer.data(), size_t(n) * 2);
    mesh->Release();
    return array;
}

ScriptingArrayPtr Sprite::GetUVArray()
{
    // UVs are produced on demand, so they are brought up to date before the mesh is acquired; this
    // is why the method is not const.
    PrepareRenderData(true);
    SpriteMeshData* mesh = m_RD.AcquireMeshData();
    const VertexData& vd = mesh->vertexData;
    const ChannelInfo& c = vd.GetChannel(kVertexChannelTexCoord0);
    // Two floats are read for each vertex, hence the check for at least two float components.
    const bool present = vd.GetDataPtr() != nullptr && (vd.GetChannelMask() & (1u << kVertexChannelTexCoord0)) != 0 &&
                         c.format == kVertexFormatFloat32 && c.GetDimension() >= 2;
    const int32_t n = present ? int32_t(vd.GetVertexCount()) : 0;
    ScriptingArrayPtr array = ScriptingArrayNew(GetCoreScriptingClasses().vector2, sizeof(Vector2f), n);
    const VertexStream& s = vd.GetStream(c.stream);
    for (int32_t i = 0; i < n && array.Get() != nullptr; ++i)
    {
        const float* uv = reinterpret_cast<const float*>(vd.GetDataPtr() + s.offset + size_t(i) * s.stride + c.offset);
        *static_cast<Vector2f*>(ScriptingArrayElementPtr(array.Get(), i, sizeof(Vector2f))) = Vector2f(uv[0], uv[1]);
    }
    mesh->Release();
    return array;
}

// ---------------------------------------------------------------------------
// Serialized form

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    // The order of the fields and alignments is the serialized layout, shared by reading and
    // writing; moving one makes existing data unreadable in formats that store no names.
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    // Returns to an aligned offset after the single-byte flag.
    transfer.Align();
    transfer.Transfer(m_RenderDataKey, "m_RenderDataKey");
    transfer.Transfer(m_AtlasTags, "m_AtlasTags");
    transfer.Align();
    transfer.Transfer(m_SpriteAtlas, "m_SpriteAtlas");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    transfer.Transfer(m_PhysicsShape, "m_PhysicsShape");
    transfer.Align();
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Align();
    if (transfer.IsReading())
    {
        // An exact comparison: a transfer that carries further flags does not count as a plain
        // in-memory copy. Such a copy brings new values into an existing object, so derived render
        // data has to be marked stale.
        if (transfer.GetFlags() == kInMemoryCopyFlags)
            m_RD.SetDirty();
    }
}

// ---------------------------------------------------------------------------

void RefreshAllSprites()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    Object::FindObjectsOfType(Sprite::GetTypeStatic(), sprites, true);
    // Sorting by instance ID makes the order repeatable, whatever order the search returns.
    std::sort(sprites.begin(), sprites.end(), [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->MarkRenderDataDirty();
}

void RegisterSpriteTypes()
{
    // ProduceHelper<Sprite> is the factory registered with the type record, which lets the type
    // system create sprites from the record alone.
    RegisterTypeWithModule(Sprite::s_TypeRecord, "Core", ProduceHelper<Sprite>, nullptr);
    RegisterSpriteAtlasType();
}
