#pragma once

// The components that give a game object a shape in its 2D physics scene.
// A collider turns the solver shapes its kind builds into fixtures on a body:
// that of the rigid body on its own game object, else of the nearest one on
// an ancestor, else the scene's static ground body; it rebuilds them whenever
// what shapes them changes (enable state, activation, transforms, offset,
// rigid body, hierarchy). The circle and polygon colliders are its kinds.

#include <cmath>
#include <memory>
#include <vector>

#include "Modules/Physics2D/solver/b2Shapes.h"
#include "Runtime/2D/Common/Polygon2D.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

namespace b2
{
class b2Body;
class b2Fixture;
}
class PhysicsSceneData2D;
class Rigidbody2DLink;

// Why a collider's fixtures go: a rebuild keeps its contact pairs alive
// across the change, a disable may report its exits at once.
enum class ColliderShapeRemoval : int32_t
{
    kRebuild = 0,
    kDestroy = 1,
    kDisable = 2,
    kReattach = 3,
};

class Collider2D : public Behaviour
{
    DECLARE_RUNTIME_TYPE(Collider2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    using ShapeList = std::vector<std::unique_ptr<b2::b2Shape>>;

    explicit Collider2D(MemLabelId label);
    ~Collider2D() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    void SetEnabled(bool enabled) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kFieldMetaTruthValue);
        transfer.Transfer(m_UsedByEffector, "m_UsedByEffector", kFieldMetaTruthValue);
        transfer.Transfer(m_UsedByComposite, "m_UsedByComposite", kFieldMetaTruthValue | kFieldMetaNotBindable);
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset", kFieldMetaFlowStyle);
    }

    virtual void DestroyShapes(ColliderShapeRemoval mode, bool sendCallbacks);
    // Rebuilds on the body found now; a rigid body given is left out of the
    // search (it is going away).
    virtual void RecreateShapes(const Rigidbody2DLink* exclude);
    // Rebuilds only for a change above 1e-5.
    virtual void SetOffset(const Vector2f& offset);
    // Whether a composite collider could merge the kind (circles cannot).
    virtual bool CanBeUsedByComposite() const = 0;
    // Appends the kind's shapes in the body's space; false builds nothing.
    virtual bool BuildShapes(ShapeList& shapes, const Matrix4x4f& localToBody) = 0;
    // "OnSetPolygon2D": only the polygon takes the path.
    virtual void SetPathFromMessage(const Polygon2D::Path&) {}

    bool CreateShapes(const Rigidbody2DLink* exclude);

    struct BodyPlacement
    {
        b2::b2Body* body = nullptr;
        // Null for the ground body.
        Rigidbody2DLink* rigidbody = nullptr;
        Matrix4x4f localToBody;
    };
    // The body the shapes go on and the matrix from the collider's local
    // space into it: on the rigid body's own object only its rotation about
    // x and y and its scale remain; under an ancestor's body the inverse of
    // that body's pose; on the ground body the world matrix.
    BodyPlacement ComputeBodyRelativeTransform(const Rigidbody2DLink* exclude) const;
    // The rigid body its fixtures sit on; with search (or without fixtures)
    // the first one on the object or up its parents.
    Rigidbody2DLink* GetAttachedRigidbody(bool search) const;
    // Refilters the fixtures and wakes their body.
    void RefreshContacts();
    // The collider's material, else its rigid body's, else the default
    // material of the 2D settings, else friction 0.4 and bounciness 0. No
    // material class exists, so a reference names nothing and the last one holds.
    void GetMaterialValues(float& friction, float& bounciness) const;
    // After its transform changed: rebuilds when the body-relative matrix or
    // the rigid body's scale moved since the last build.
    void SyncAfterTransformChange();
    // After a parent changed: re-attaches when the rigid body it belongs to changed.
    void SyncAfterParentChange();

    float GetDensity() const { return m_Density; }
    void SetDensity(float density) { m_Density = density; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    const Vector2f& GetOffset() const { return m_Offset; }
    bool GetUsedByComposite() const { return m_UsedByComposite; }
    void SetUsedByComposite(bool used) { m_UsedByComposite = used; }
    const dynamic_array<b2::b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetBodyRelativeTransform() const { return m_BodyRelative; }
    PhysicsSceneData2D* GetScene() const { return m_Scene; }

    static void InitializeClass();

protected:
    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;
    bool IsActiveInHierarchy() const;

    float m_Density;
    PPtr<Object> m_Material;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    bool m_UsedByComposite;
    Vector2f m_Offset;

private:
    dynamic_array<b2::b2Fixture*> m_Fixtures;
    Matrix4x4f m_BodyRelative;
    Vector3f m_ScaleReference;
    PhysicsSceneData2D* m_Scene = nullptr;
    bool m_Added = false;
};

class CircleCollider2D : public Collider2D
{
    DECLARE_RUNTIME_TYPE(CircleCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CircleCollider2D(MemLabelId label);

    void CheckConsistency() override;
    void Reset() override;
    // Fits the radius and the offset to the renderer's bounds when there are any.
    void ResetFromContext() override;
    bool CanBeUsedByComposite() const override { return false; }
    bool BuildShapes(ShapeList& shapes, const Matrix4x4f& localToBody) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        // The first form kept the offset as the centre.
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        {
            Vector2f centre(0.0f, 0.0f);
            transfer.Transfer(centre, "m_Center", kFieldMetaFlowStyle);
            m_Offset = std::isfinite(centre.x) && std::isfinite(centre.y) ? centre : Vector2f(0.0f, 0.0f);
        }
        transfer.Transfer(m_Radius, "m_Radius");
    }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);

protected:
    float m_Radius;
};

// The part of a collider through which it follows the tiling of its game
// object's sprite renderer.
class ColliderTilingExtension
{
public:
    virtual ~ColliderTilingExtension() = default;
    // Clears automatic tiling and the stored state.
    virtual void ResetTiling();
    // Rebuilds the owner's shapes.
    virtual void RegenerateTiledShapes() = 0;

    // A changed state is kept (none: only the draw mode goes to plain) and,
    // with automatic tiling, the owner's shapes follow.
    void SetTilingProperty(const SpriteTilingProperty* property);
    // Takes the sprite renderer's tiling state; true when it changed.
    bool UpdateTilingFromSpriteRenderer(GameObject* gameObject);
    bool IsTilingActive() const { return m_AutoTiling && m_SpriteTilingProperty.drawMode != 0; }
    bool GetAutoTiling() const { return m_AutoTiling; }
    const SpriteTilingProperty& GetSpriteTilingProperty() const { return m_SpriteTilingProperty; }

protected:
    bool m_AutoTiling = false;
    SpriteTilingProperty m_SpriteTilingProperty{};
};

class PolygonCollider2D : public Collider2D, public ColliderTilingExtension
{
    DECLARE_RUNTIME_TYPE(PolygonCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PolygonCollider2D(MemLabelId label);
    ~PolygonCollider2D() override;

    void CheckConsistency() override;
    void Reset() override;
    // The sprite's outline when the object draws a sprite, else a pentagon
    // sized to the renderer's bounds (radius 1 around the origin without one).
    void ResetFromContext() override;
    bool CanBeUsedByComposite() const override { return true; }
    bool BuildShapes(ShapeList& shapes, const Matrix4x4f& localToBody) override;
    void SetPathFromMessage(const Polygon2D::Path& path) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_SpriteTilingProperty, "m_SpriteTilingProperty", kFieldMetaNotBindable | kFieldMetaRecordedSize | kFieldMetaRecorded);
        transfer.Transfer(m_AutoTiling, "m_AutoTiling", kFieldMetaNotBindable);
        transfer.Align();
        transfer.Transfer(m_Points, "m_Points");
    }

    void RegenerateTiledShapes() override { RecreateShapes(nullptr); }
    void SetAutoTiling(bool on);
    // The outline the shapes are built from: the tiled and merged outline
    // while tiling is active, else the stored paths.
    void GetShapeOutline(Polygon2D& outline) const;

    static void InitializeClass();

    const Polygon2D& GetPoints() const { return m_Points; }
    // The script edits: each sanitises the points and rebuilds the shapes.
    // An empty list changes nothing (false).
    bool SetPoints(const Vector2f* points, size_t count);
    void SetPathCount(size_t count);
    // An empty list changes nothing; an index out of range logs and still rebuilds.
    void SetPath(int index, const Vector2f* points, size_t count);

private:
    Polygon2D m_Points;
};

void RegisterCollider2DTypes();
