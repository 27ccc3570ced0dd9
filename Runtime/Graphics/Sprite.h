#pragma once

// The 2D image asset: a rectangle of a texture with a pivot, a nine-slice
// border, a scale from pixels to world units, optional bones and physics
// outlines, and its render data. A sprite in an atlas takes its texture and
// rectangles from the atlas but keeps its own mesh. Users (renderers, images)
// register so that they hear when the sprite changes or goes away.

#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/GUID.h"

class Sprite;
class SpriteAtlas;
class ResourceIDFreeList;

// Ties a sprite to its entry in an atlas's render-data map.
struct SpriteRenderDataKey
{
    GUID first;
    int64_t second = 0;

    friend bool operator==(const SpriteRenderDataKey& a, const SpriteRenderDataKey& b)
    {
        return a.first == b.first && a.second == b.second;
    }
    friend bool operator!=(const SpriteRenderDataKey& a, const SpriteRenderDataKey& b) { return !(a == b); }

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The map hash: the XOR of the four words of the 128-bit hash of the 24 key
// bytes (GUID words, then the 64-bit number, little-endian).
uint32_t HashSpriteRenderDataKey(const SpriteRenderDataKey& key);
struct SpriteRenderDataKeyHash
{
    size_t operator()(const SpriteRenderDataKey& key) const { return HashSpriteRenderDataKey(key); }
};

struct SpriteBone
{
    core::string name;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    float length = 0.0f;
    int32_t parentId = 0;

    static const char* GetTypeString() { return "SpriteBone"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// What draws or uses a sprite. The user links its node into the sprite's
// list; the sprite walks the list when it changes or goes away.
class SpriteUser
{
public:
    SpriteUser() : m_SpriteUserNode(this) {}
    SpriteUser(const SpriteUser&) = delete;
    SpriteUser& operator=(const SpriteUser&) = delete;

    // The sprite is going away: finish any job reading it and drop the pointer.
    virtual void OnSpriteDestroyed() = 0;
    // The sprite's render data changed.
    virtual void OnSpriteChanged() = 0;
    virtual ~SpriteUser() { m_SpriteUserNode.RemoveFromList(); }

    // Appends the node to the sprite's list (unlinking it from any other);
    // null only unlinks.
    void AttachToSprite(Sprite* sprite);
    void DetachFromSprite() { m_SpriteUserNode.RemoveFromList(); }
    bool IsAttached() const { return m_SpriteUserNode.IsInList(); }

    ListNode<SpriteUser> m_SpriteUserNode;
};

// The three switches of Sprite::GetBounds by name, for callers written in code.
struct SpriteBoundsQuery
{
    bool flipX = false;
    bool flipY = false;
    bool pivotIndependent = false;
};

class Sprite : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Sprite, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Sprite(MemLabelId label);
    ~Sprite() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Creation by script. pixelsPerUnit <= 0 keeps 100; meshType 1 asks for a
    // tight mesh. The scripting side wraps the result.
    static Sprite* Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit, uint32_t extrude,
                          int32_t meshType, const Vector4f& border, bool generateFallbackPhysicsShape);
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, int32_t meshType,
                    const Vector4f& border, bool isPolygon, float pixelsPerUnit, float detail,
                    bool generateFallbackPhysicsShape);
    // Both change flags of the render data.
    void MarkRenderDataDirty() { m_RD.SetDirty(); }

    // Atlas binding: returns true when an atlas entry was applied.
    bool BindToAtlas(bool lookup);
    void SetAtlas(InstanceID atlas);
    SpriteRenderDataKey GetRenderDataKey() const { return m_RenderDataKey; }
    void SetRenderDataKey(const SpriteRenderDataKey& key) { m_RenderDataKey = key; }
    InstanceID GetSpriteAtlasID() const { return m_SpriteAtlas.GetInstanceID(); }
    const dynamic_array<core::string>& GetAtlasTags() const { return m_AtlasTags; }
    dynamic_array<core::string>& GetAtlasTagsForWriting() { return m_AtlasTags; }

    // alphaTolerance 0..255; a negative extrude means m_Extrude.
    void GeneratePhysicsShape(int32_t alphaTolerance, bool holeDetection, dynamic_array<dynamic_array<Vector2f>>& outlines,
                              int32_t extrude, float detail) const;

    // Queries --------------------------------------------------------------
    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    Vector4f GetPadding() const;
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    AABB GetBounds(bool flipX, bool flipY, bool pivotIndependent) const;
    AABB GetBounds(const SpriteBoundsQuery& query = {}) const { return GetBounds(query.flipX, query.flipY, query.pivotIndependent); }
    bool IsRenderMeshReady() const;
    bool PrepareRenderData(bool buildGpuBuffers);

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // The pivot in pixels of the rectangle.
    Vector2f GetPivotInPixels() const { return Vector2f(m_Rect.width * m_Pivot.x, m_Rect.height * m_Pivot.y); }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    uint32_t GetSpriteID() const { return m_SpriteID; }
    const dynamic_array<dynamic_array<Vector2f>>& GetPhysicsShape() const { return m_PhysicsShape; }
    dynamic_array<dynamic_array<Vector2f>>& GetPhysicsShapeForWriting() { return m_PhysicsShape; }
    const dynamic_array<SpriteBone>& GetBones() const { return m_Bones; }
    dynamic_array<SpriteBone>& GetBonesForWriting() { return m_Bones; }
    List<SpriteUser>& GetUsers() { return m_Users; }

    // Arrays for scripts: Vector2 positions, UInt16 indices, Vector2 first
    // texture coordinates (after preparing the render data).
    ScriptingArrayPtr GetVerticesArray() const;
    ScriptingArrayPtr GetTrianglesArray() const;
    ScriptingArrayPtr GetUVArray();

    // Tells every user, in list order, that the render data changed.
    void NotifyUsersChanged();

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    Vector2f m_Pivot;
    SpriteRenderData m_RD;
    float m_PixelsToUnits;
    uint32_t m_Extrude;
    bool m_IsPolygon;
    List<SpriteUser> m_Users;
    SpriteRenderDataKey m_RenderDataKey;
    dynamic_array<core::string> m_AtlasTags;
    PPtr<SpriteAtlas> m_SpriteAtlas;
    dynamic_array<dynamic_array<Vector2f>> m_PhysicsShape;
    dynamic_array<SpriteBone> m_Bones;
    uint32_t m_SpriteID;
};

// The 24-bit sprite ids; created on first use.
ResourceIDFreeList& GetSpriteIDGenerator();
void DestroySpriteIDGenerator();

// Marks every live sprite's render data dirty (the texture mip limit changed).
void RefreshAllSprites();

// Registers Sprite and SpriteAtlas.
void RegisterSpriteTypes();
