#pragma once

// The engine's wind: the list of wind zones and the queries that sum their
// effect on a box, and the per-frame tree-wind update that drives every tree
// wind state from them. Created at start-up and installed as the engine's
// IWind; the zones own their records and link them in.

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Wind/WindZone.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class FixedSizePool;
struct TreeWindState;

class WindManager : public IWind
{
public:
    WindManager();
    ~WindManager() override;

    // The instance start-up created, or null.
    static WindManager* GetInstance();

    Vector4f ComputeWindForce(const AABB& bounds, float time) const override;
    Vector3f GetWindDirection(const AABB& bounds, int mode) const override;
    WindZoneListNode* GetWindZones() override { return &m_Zones; }
    WindZone* GetWindZone(const GameObject& gameObject) const override;

    void AddZone(WindZone& zone);
    void RemoveZone(WindZone& zone) { zone.node.Unlink(); }

    // One zone's force on a box at a time, and its direction weighted by its
    // main strength; false when a spherical zone does not reach the box.
    static Vector4f ComputeZoneForce(const WindZone& zone, const AABB& bounds, float time);
    static bool ComputeZoneDirection(const WindZone& zone, const AABB& bounds, Vector3f& direction, float& reach);

private:
    WindZoneListNode m_Zones;
};

// A tree wind state shared by the trees of one prototype.
struct TreeWindInstance
{
    TreeWindState* wind;
    bool dirty;
};

// A tree that may have wind of its own around it.
struct TreeLocalWind
{
    TreeWindState* wind;
    AABB bounds;
    bool localWindDirty;
};

// What the per-frame tree-wind update keeps between frames.
struct TreeWindUpdateState
{
    dynamic_array<TreeWindInstance> sharedInstances{kMemWind};
    dynamic_array<TreeLocalWind> localWindTrees{kMemWind};
    Vector3f globalWind = Vector3f(0.0f, 0.0f, 0.0f);
    double globalWindTime = -1.0;
    double lastUpdateTime = -1.0;
    // How often the global wind was asked of the manager; tests read it.
    int globalWindQueries = 0;
};

// Null before start-up and after shut-down.
TreeWindUpdateState* GetTreeWindUpdateState();
// The update of "PreUpdate/WindUpdate" at a time (the player loop passes the
// time manager's current time).
void UpdateTreeWind(double time);

// The pool that local tree winds come from ("SpeedTreeLocalWind").
FixedSizePool* GetTreeLocalWindPool();
enum { kTreeLocalWindBlockSize = 1904 };
extern const char* const kTreeLocalWindPoolName;

// The content hashes of the full and the reduced tree-wind property layouts.
std::uint32_t GetTreeWindFullLayoutHash();
std::uint32_t GetTreeWindReducedLayoutHash();
