/*
 * Sums the effect of the linked wind zones on a box, and turns those sums into targets for the
 * tree wind states once per "PreUpdate/WindUpdate". The queries walk a circular list whose head is
 * m_Zones and share ComputeZoneDirection for direction and range. The tree update reads the wind
 * through the installed IWind, caches the global part per time value, and re-steers just the trees
 * whose dirty flag is set. The manager, the tree state, the pool and the player loop callback are
 * made and torn down by two init/cleanup nodes that a static registrar object registers.
 */
#include "Runtime/Graphics/Wind/WindManager.h"

#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Graphics/Wind/TreeWindState.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

const char* const kTreeLocalWindPoolName = "SpeedTreeLocalWind";

// Given the list's head as position, this appends at the tail. Unlinking first turns a second
// insert into a move, and it must come before position.previous is read, since that may be this
// very node.
void WindZoneListNode::InsertBefore(WindZoneListNode& position)
{
    Unlink();
    next = &position;
    previous = position.previous;
    previous->next = this;
    position.previous = this;
}

// Leaves the node pointing at itself, so unlinking it again changes nothing. WindZone's destructor
// relies on that, as it unlinks whether or not the zone was ever added.
void WindZoneListNode::Unlink()
{
    previous->next = next;
    next->previous = previous;
    next = previous = this;
}

Matrix4x4f WindZone::GetLocalToWorldMatrix() const
{
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : localToWorld;
}

namespace
{
// Set and cleared by the start-up node below. UpdateTreeWind does not use it: it asks
// GetWindManager(), which may hold another IWind.
WindManager* s_WindManager = nullptr;

// Zero for a vector of no length, where a plain normalise would divide 0 by 0.
Vector3f WindNormaliseOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

WindManager::WindManager() = default;

// Zones may outlive the manager. Leaving each record self-linked keeps their destructors from
// writing to the destroyed head later.
WindManager::~WindManager()
{
    // The zones own their records: unlink them, free nothing.
    while (m_Zones.next != &m_Zones)
        m_Zones.next->Unlink();
}

WindManager* WindManager::GetInstance()
{
    return s_WindManager;
}

void WindManager::AddZone(WindZone& zone)
{
    zone.node.InsertBefore(m_Zones);
}

// A false result leaves direction unwritten, so callers must test it before using the vector. The
// direction may still be zero on success, when the zone sits exactly on the aim point or its
// matrix flattens the forward axis.
bool WindManager::ComputeZoneDirection(const WindZone& zone, const AABB& bounds, Vector3f& direction, float& reach)
{
    const Matrix4x4f matrix = zone.GetLocalToWorldMatrix();
    reach = 1.0f;
    if (zone.mode != WindZone::kDirectional)
    {
        const Vector3f position = matrix.GetPosition();
        const float r2 = zone.radius * zone.radius;
        // Falls off with the square of the distance to the box: radius 20 and a box 10 away give 1
        // - 100/400 = 0.75, and a zone inside the box gives 1.
        reach = 1.0f - SqrDistanceToAABB(position, bounds) / r2;
        // Written as a negated comparison so that NaN is refused too, which a radius of 0 produces
        // when the zone lies inside the box (0/0).
        if (!(reach > 0.0f))
            return false;
        // The aim point lies half of m_Extent.y above the centre, so the wind blows from the zone
        // towards the upper part of the box.
        const Vector3f top = bounds.m_Center + Vector3f(0.0f, bounds.m_Extent.y * 0.5f, 0.0f);
        direction = WindNormaliseOrZero(top - position);
        return true;
    }
    // A directional zone blows along its local +Z axis wherever the box is. Normalising removes
    // any scale in the matrix, leaving the strength to windMain.
    direction = WindNormaliseOrZero(matrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)));
    return true;
}

Vector4f WindManager::ComputeZoneForce(const WindZone& zone, const AABB& bounds, float time)
{
    const Vector3f& centre = bounds.m_Center;
    // The position terms shift the phase by 0.1 per unit along x and z, so boxes in different
    // places do not pulse in step. At the default frequency of 0.01 the first cosine takes 200
    // time units per cycle.
    const float phase = time * 3.1415927f * zone.windPulseFrequency + 0.1f * centre.x + 0.1f * centre.z;
    // The three cosines add up to between -3 and 3, and 0.333 brings that to about -1 to 1. With
    // the default magnitude of 0.5 the pulse therefore stays between about 0.5 and 1.5.
    float pulse = 1.0f + zone.windPulseMagnitude *
                             (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f;
    Vector3f direction;
    float reach;
    if (!ComputeZoneDirection(zone, bounds, direction, reach))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    if (zone.mode != WindZone::kDirectional)
        pulse *= reach;
    const Vector3f force = direction * (pulse * zone.windMain);
    // x, y and z carry the force and w the turbulence. Both share the pulse, so a spherical zone's
    // turbulence fades with distance as well.
    return Vector4f(force.x, force.y, force.z, pulse * zone.windTurbulence);
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds, float time) const
{
    // Opposing zones cancel in x, y and z, while their turbulence in w still adds up.
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const WindZoneListNode* n = m_Zones.next; n != &m_Zones; n = n->next)
    {
        const Vector4f f = ComputeZoneForce(*n->source, bounds, time);
        sum = Vector4f(sum.x + f.x, sum.y + f.y, sum.z + f.z, sum.w + f.w);
    }
    return sum;
}

// Unlike ComputeWindForce this has no pulse and no distance fade: reach only decides whether a
// zone counts, and then it adds its full windMain. The sum is not normalised, as SteerTreeWind
// reads its length as the strength.
Vector3f WindManager::GetWindDirection(const AABB& bounds, int mode) const
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (const WindZoneListNode* n = m_Zones.next; n != &m_Zones; n = n->next)
    {
        const WindZone& zone = *n->source;
        if (zone.mode != mode)
            continue;
        Vector3f direction;
        float reach;
        if (ComputeZoneDirection(zone, bounds, direction, reach))
            sum += direction * zone.windMain;
    }
    return sum;
}

WindZone* WindManager::GetWindZone(const GameObject& gameObject) const
{
    for (const WindZoneListNode* n = m_Zones.next; n != &m_Zones; n = n->next)
        if (n->source->gameObject == &gameObject)
            return n->source;
    return nullptr;
}

// --- the tree-wind update -----------------------------------------------------

namespace
{
TreeWindUpdateState* s_TreeWind = nullptr;

// Steers a wind state towards a wind vector: its unit direction and length,
// or the current target direction with strength 0 when there is no wind.
void SteerTreeWind(TreeWindState& wind, const Vector3f& vector, double time)
{
    const float length = Magnitude(vector);
    float target[4];
    // Dividing by a length this small would give a meaningless direction, so the old one is kept
    // and just the strength drops to 0.
    if (length <= 0.000001f)
    {
        target[0] = wind.targetDirection[0];
        target[1] = wind.targetDirection[1];
        target[2] = wind.targetDirection[2];
        target[3] = 0.0f;
    }
    else
    {
        // For example (3, 0, 4) becomes the direction (0.6, 0, 0.8) with strength 5.
        target[0] = vector.x / length;
        target[1] = vector.y / length;
        target[2] = vector.z / length;
        target[3] = length;
    }
    wind.SetTarget(target);
    wind.Advance(1, time);
}

void WindUpdateCallback()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the time stays 0, so the global wind is asked for once and then
    // reused.
    UpdateTreeWind(time != nullptr ? time->GetCurTime() : 0.0);
}

// --- start-up registrations -------------------------------------------------

FixedSizePool* s_TreeLocalWindPool = nullptr;
// Zero means not hashed yet; HashTreeWindLayouts tests the full hash and fills both together.
std::uint32_t s_FullLayoutHash = 0;
std::uint32_t s_ReducedLayoutHash = 0;

// Shader property names of the tree and terrain shaders.
const char* const kWindPropertyNames[] = {
    "_Cutoff", "_MainTex", "_maxDistanceSqr", "_CameraPosition", "_WaveAndDistance", "_WavingTint", "_CameraRight",
    "_CameraUp", "_ST_WindAnimation", "_WindEnabled", "_TerrainTreeLightDirections", "_TerrainTreeLightColors",
    "_TreeBillboardCameraRight", "_TreeBillboardCameraUp", "_TreeBillboardCameraFront", "_TreeBillboardCameraPos",
    "_TreeBillboardDistances", "_TerrainPatchInstanceData", "_TerrainHeightmapRecipSize", "_TerrainHeightmapScale",
    "_TerrainNormalmapGenSize", "_TerrainTilesScaleOffsets", "_SpecColor", "_Shininess", "_TerrainHeightmapTexture",
    "_TerrainNormalmapTexture", "_Wind", "_WindQuality", "_GlobalWindTime",
};
int32_t s_WindPropertyIds[sizeof(kWindPropertyNames) / sizeof(kWindPropertyNames[0])];
int32_t s_TreeWindOutputIds[kTreeWindOutputs];
int32_t s_WindEnabledId = -1;

// Builds a throwaway sheet holding "_WindEnabled" and the chosen outputs, all zero, and returns
// its hash. The entries of outputs index kTreeWindOutputNames, and count must match the array's
// length.
std::uint32_t HashTreeWindLayout(const int* outputs, int count)
{
    ShaderPropertySheet sheet(kMemTerrain);
    int32_t enabled = -1;
    FastPropertyName::Init(enabled, "_WindEnabled");
    sheet.SetFloat(enabled, 0, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, kTreeWindOutputNames[outputs[i]]);
        sheet.SetVector(id, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }
    sheet.ComputeHash();
    return sheet.GetHash();
}

void InitWindManager(void*)
{
    s_WindManager = new (AllocateWithLabel(sizeof(WindManager), kMemWind)) WindManager();
    SetWindManager(s_WindManager);
}

void CleanupWindManager(void*)
{
    if (s_WindManager == nullptr)
        return;
    // The slot is emptied before the object dies, and only if it still holds this manager, so an
    // IWind installed by others stays in place.
    if (GetWindManager() == s_WindManager)
        SetWindManager(nullptr);
    s_WindManager->~WindManager();
    FreeWithLabel(s_WindManager, kMemWind);
    s_WindManager = nullptr;
}

void InitTreeWind(void*)
{
    s_TreeLocalWindPool = new (AllocateWithLabel(sizeof(FixedSizePool), kMemTerrain)) FixedSizePool();
    s_TreeLocalWindPool->Init(kMemTerrain, kTreeLocalWindBlockSize, 32 * 1024, 16);
    s_TreeWind = new (AllocateWithLabel(sizeof(TreeWindUpdateState), kMemWind)) TreeWindUpdateState();
    SetPlayerLoopSystemCallback("PreUpdate/WindUpdate", &WindUpdateCallback);
    for (size_t i = 0; i < sizeof(kWindPropertyNames) / sizeof(kWindPropertyNames[0]); ++i)
        FastPropertyName::Init(s_WindPropertyIds[i], kWindPropertyNames[i]);
    for (int i = 0; i < kTreeWindOutputs; ++i)
        FastPropertyName::Init(s_TreeWindOutputIds[i], kTreeWindOutputNames[i]);
    FastPropertyName::Init(s_WindEnabledId, "_WindEnabled");
}

// The property names may not be known yet while the start-up runs: the
// layouts are hashed at their first use, after it.
void HashTreeWindLayouts()
{
    // Without the tree state nothing is hashed, so both getters return 0 before start-up and after
    // shut-down.
    if (s_TreeWind == nullptr || s_FullLayoutHash != 0)
        return;
    const int full[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const int reduced[] = {0, 1, 6};
    s_FullLayoutHash = HashTreeWindLayout(full, 15);
    s_ReducedLayoutHash = HashTreeWindLayout(reduced, 3);
}

void CleanupTreeWind(void*)
{
    // The callback goes first, so the player loop no longer calls into the state being freed.
    SetPlayerLoopSystemCallback("PreUpdate/WindUpdate", nullptr);
    if (s_TreeWind != nullptr)
    {
        s_TreeWind->~TreeWindUpdateState();
        FreeWithLabel(s_TreeWind, kMemWind);
        s_TreeWind = nullptr;
    }
    if (s_TreeLocalWindPool != nullptr)
    {
        s_TreeLocalWindPool->~FixedSizePool();
        FreeWithLabel(s_TreeLocalWindPool, kMemTerrain);
        s_TreeLocalWindPool = nullptr;
    }
    // Resetting to 0 makes a later start-up hash the layouts again.
    s_FullLayoutHash = s_ReducedLayoutHash = 0;
}

InitCleanupNode s_WindManagerNode;
InitCleanupNode s_TreeWindNode;

// Registers both nodes during static initialisation and unregisters them in reverse order. The
// nodes are declared above the instance, so they are built before it and destroyed after it.
struct WindRegistrar
{
    WindRegistrar()
    {
        RegisterInitCleanupNode(&s_WindManagerNode, InitWindManager, CleanupWindManager, 1, nullptr);
        RegisterInitCleanupNode(&s_TreeWindNode, InitTreeWind, CleanupTreeWind, kInitOrderDefault, nullptr);
    }
    ~WindRegistrar()
    {
        UnregisterInitCleanupNode(&s_TreeWindNode);
        UnregisterInitCleanupNode(&s_WindManagerNode);
    }
} s_WindRegistrar;
} // namespace

TreeWindUpdateState* GetTreeWindUpdateState()
{
    return s_TreeWind;
}

FixedSizePool* GetTreeLocalWindPool()
{
    return s_TreeLocalWindPool;
}

std::uint32_t GetTreeWindFullLayoutHash()
{
    HashTreeWindLayouts();
    return s_FullLayoutHash;
}

std::uint32_t GetTreeWindReducedLayoutHash()
{
    HashTreeWindLayouts();
    return s_ReducedLayoutHash;
}

void UpdateTreeWind(double time)
{
    TreeWindUpdateState* state = s_TreeWind;
    if (state == nullptr)
        return;
    IWind* wind = GetWindManager();
    // A point at the origin is enough here, because directional zones ignore the box.
    const AABB everywhere(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // Several updates at the same time value share one query. The stored time starts at -1, so a
    // first update at 0 still asks.
    if (time != state->globalWindTime)
    {
        state->globalWind = wind != nullptr ? wind->GetWindDirection(everywhere, 0) : Vector3f(0.0f, 0.0f, 0.0f);
        state->globalWindTime = time;
        ++state->globalWindQueries;
    }
    for (TreeWindInstance& instance : state->sharedInstances)
    {
        // A clean instance keeps its earlier target even if the global wind has changed; its flag
        // must be set for it to pick up the new one. Either way it advances once per update.
        if (instance.dirty)
        {
            SteerTreeWind(*instance.wind, state->globalWind, time);
            instance.dirty = false;
        }
        else
            instance.wind->Advance(1, time);
    }
    for (TreeLocalWind& tree : state->localWindTrees)
    {
        if (!tree.localWindDirty)
        {
            tree.wind->Advance(1, time);
            continue;
        }
        Vector3f local = wind != nullptr ? wind->GetWindDirection(tree.bounds, 1) : Vector3f(0.0f, 0.0f, 0.0f);
        // Spherical wind is added on top of the global wind: (2, 0, 0) global plus (0, 0, 1) local
        // steers the tree towards (2, 0, 1), strength about 2.24.
        local += state->globalWind;
        SteerTreeWind(*tree.wind, local, time);
        tree.localWindDirty = false;
    }
    state->lastUpdateTime = time;
}
