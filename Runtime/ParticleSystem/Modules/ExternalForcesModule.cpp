/*
 * Gathers wind zones and force fields into a list of entries and applies that list to the
 * particles. PrepareForces fills the list once per update and samples each wind's strength, so the
 * steps of that update share the same values. ApplyForces only reads the entries and may run
 * several times on them. A force-field entry holds a reference to its parameter record from
 * AddForceField until ReleaseForces, which the update data's destructor calls.
 */
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/Wind/WindZone.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/ExternalForcesKernels.h"
#include "Runtime/ParticleSystem/Modules/ForceFieldApplication.h"
#include "Runtime/ParticleSystem/ParticleModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

namespace
{
// The field a component pointer or a reference names, when it is one.
ParticleSystemForceField* AsForceField(Object* object)
{
    return object != nullptr ? dynamic_cast<ParticleSystemForceField*>(object) : nullptr;
}

// A field takes part when it has a game object that is active in the
// hierarchy and it is enabled.
bool ForceFieldTakesPart(ParticleSystemForceField& field)
{
    GameObject* gameObject = field.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && field.GetEnabled();
}

bool ForceFieldLayerInMask(const ParticleSystemForceField& field, std::uint32_t mask)
{
    // The layer is a bit number: layer 5 passes when the mask contains 0x20. The & 31 keeps the
    // shift inside 32 bits. The field must have a game object, so callers test that first.
    return ((mask >> (field.GetGameObject().GetLayer() & 31u)) & 1u) != 0;
}

float WindStrengthAt(const WindZone& zone, float time)
{
    const float a = time * 3.1415927f * zone.windPulseFrequency;
    // The three cosines add up to between -3 and 3, and 0.333 brings that to about -1 to 1. With
    // windMain 2 and magnitude 0.5 the strength stays between about 1 and 3.
    return zone.windMain * (1.0f + zone.windPulseMagnitude * 0.333f * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)));
}

// Fills the voxel cache from the vector field's mip 0; a reference that
// does not resolve to a volume texture leaves it empty.
void RefreshVectorField(ParticleSystemForceFieldParameters& record)
{
    // The reference is recorded before anything can fail, so one that gives no volume is not tried
    // again at each gathering. AddForceField refreshes only when the reference differs from this
    // one.
    record.cachedVectorFieldID = record.vectorField;
    record.voxels.resize_uninitialized(0);
    record.voxelWidth = record.voxelHeight = record.voxelDepth = 0;
    Texture3D* texture = record.vectorField != 0 ? dynamic_cast<Texture3D*>(PPtrResolve(record.vectorField)) : nullptr;
    if (texture == nullptr)
        return;
    const std::int32_t width = texture->GetWidth(), height = texture->GetHeight(), depth = texture->GetDepth();
    if (width <= 0 || height <= 0 || depth <= 0)
        return;
    // The factors are widened first so that the product is not computed in 32 bits.
    record.voxels.resize_uninitialized(size_t(width) * size_t(height) * size_t(depth), true);
    if (!texture->GetPixels(record.voxels.data(), 0))
    {
        record.voxels.resize_uninitialized(0);
        return;
    }
    // The sizes are set only once the pixels have been read, so sizes above 0 mean a filled
    // buffer.
    record.voxelWidth = width;
    record.voxelHeight = height;
    record.voxelDepth = depth;
}
} // namespace

ExternalForcesUpdateData::~ExternalForcesUpdateData()
{
    // ReleaseForces leaves the list empty, so data already released or moved from drops no
    // reference twice.
    ExternalForcesModule::ReleaseForces(*this);
}

void ExternalForcesModule::AddForceField(ExternalForcesUpdateData& data, ParticleSystemForceField& field)
{
    // The new entry is a reference into the list's storage, so it has to be filled before the list
    // grows again.
    ExternalForceEntry& entry = ForceRecordListGrow(data.forceEntries);
    ParticleSystemForceFieldParameters* record = field.GetParameters();
    if (record->cachedVectorFieldID != record->vectorField)
    {
        // Records are counted and entries of another update may still point at this one, so the
        // cache is written only through the record returned here.
        record = field.GetUniqueParameters();
        RefreshVectorField(*record);
    }
    // The matrix is copied, so moving the field later does not alter this update.
    entry.transform = field.GetLocalToWorldMatrix();
    // A shape that would read as wind gets a kind that does nothing, so
    // the entry still gives its reference back.
    entry.kind = std::uint16_t(record->shape >= 0 && record->shape < kExternalForceWind ? record->shape : kExternalForceWind - 1);
    entry.windMode = 0;
    entry.windStrength = 0.0f;
    entry.windRadius = 0.0f;
    entry.parameters = record;
    // Matched by the Release in ReleaseForces.
    record->AddReference();
}

void ExternalForcesModule::PrepareForces(ExternalForcesUpdateData& data) const
{
    IWind* wind = GetWindManager();
    WindZoneListNode* zones = wind != nullptr ? wind->GetWindZones() : nullptr;
    data.windTime = float(GetParticleSystemTime().gameTime);
    if (data.forceEntries.capacity() < influenceList.size())
        data.forceEntries.reserve(influenceList.size());
    const std::uint32_t mask = influenceMask.m_Bits;

    // Wind zones are chosen by mask only, so a module set to list only (1) gets none.
    if (influenceFilter != 1 && mask != 0)
    {
        // The zones form a ring whose head carries no zone: the walk starts after the head and
        // stops on meeting it again.
        for (WindZoneListNode* node = zones != nullptr ? zones->next : nullptr; node != nullptr && node != zones; node = node->next)
        {
            const WindZone& zone = *node->source;
            // A zone supplies a mask of layers, unlike a force field, which has a single layer
            // number.
            if ((std::uint32_t(zone.GetLayerMask()) & mask) == 0 || zone.IsActive() == 0)
                continue;
            ExternalForceEntry& entry = ForceRecordListGrow(data.forceEntries);
            entry.transform = zone.GetLocalToWorldMatrix();
            entry.kind = kExternalForceWind;
            // An unknown mode becomes 0xFFFF, which ApplyForces passes over.
            entry.windMode = zone.mode == 0 || zone.mode == 1 ? std::uint16_t(zone.mode) : std::uint16_t(0xFFFF);
            entry.windStrength = WindStrengthAt(zone, data.windTime);
            entry.windRadius = zone.radius;
            entry.parameters = nullptr;
        }
        if (dynamic_array<Vezoz::Component*>* fields = GetForceFieldList())
            for (Vezoz::Component* component : *fields)
            {
                ParticleSystemForceField* field = AsForceField(component);
                // The game object is tested before the layer, because reading the layer needs it.
                if (field == nullptr || field->GetGameObjectPtr() == nullptr || !ForceFieldLayerInMask(*field, mask) ||
                    !ForceFieldTakesPart(*field))
                    continue;
                AddForceField(data, *field);
            }
    }
    if (influenceFilter == 0)
        return;

    // A field listed several times counts once; the entries keep the
    // list's order, so that every run sums the forces alike.
    ForceFieldSet listed(kMemTempAlloc);
    for (const PPtr<ParticleSystemForceField>& reference : influenceList)
    {
        if (reference.GetInstanceID() == 0)
            continue;
        ParticleSystemForceField* field = AsForceField(PPtrResolve(reference.GetInstanceID()));
        if (field == nullptr || !ForceFieldTakesPart(*field))
            continue;
        // With both choices active, the loop above has already taken the fields whose layer is in
        // the mask. With mask 0x1, a listed field on layer 0 is skipped here and one on layer 3 is
        // added, so neither counts twice.
        if (influenceFilter == 2 && ForceFieldLayerInMask(*field, mask))
            continue;
        bool inserted = false;
        listed.Insert(field, inserted);
        if (inserted)
            AddForceField(data, *field);
    }
}

void ExternalForcesModule::ApplyForces(const ExternalForcesUpdateData& data, const ParticleSystemReadOnlyState& settings,
                                       const ParticleSystemState& state, ParticleStorage& storage, size_t first, size_t end,
                                       const float* steps) const
{
    // The negated test turns away NaN as well as 0 and negative multipliers.
    if (!(multiplier > 0.0f) || first >= end)
        return;
    // When the particles are simulated in world space both matrices are the identity; otherwise
    // they convert between the system's local space and the world.
    const bool inWorld = settings.moveWithTransform == 1;
    const Matrix4x4f& simToWorld = inWorld ? Matrix4x4f::identity : state.localToWorld;
    const Matrix4x4f& worldToSim = inWorld ? Matrix4x4f::identity : state.worldToLocal;
    AABB box((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    // The sources have world positions, so the bounds must be in world space for the tests below.
    if (!inWorld)
        box = TransformAABB(box, simToWorld);

    // Directional winds next to each other in the list go over the particles
    // in one pass; each is still added in its turn.
    constexpr int kWindRun = 8;
    Vector3f runDirections[kWindRun];
    float runStrengths[kWindRun];
    int run = 0;
    const auto flushWinds = [&]() {
        if (run > 0)
            ApplyDirectionalWinds(storage, first, end, runDirections, runStrengths, run, steps);
        run = 0;
    };
    for (const ExternalForceEntry& entry : data.forceEntries)
    {
        const Vector3f position = entry.transform.GetPosition();
        if (entry.kind == kExternalForceWind && entry.windMode == 0)
        {
            // The arrays hold eight winds, so a ninth in a row first applies the eight gathered.
            if (run == kWindRun)
                flushWinds();
            runDirections[run] = worldToSim.MultiplyVector3(entry.transform.GetAxisZ());
            runStrengths[run] = entry.windStrength * multiplier;
            ++run;
            continue;
        }
        // Waiting winds are applied before any other kind of source, which keeps the additions in
        // list order.
        flushWinds();
        if (entry.kind == kExternalForceWind)
        {
            const float strength = entry.windStrength * multiplier;
            if (entry.windMode == 1 && IntersectSphereAABB(Sphere(position, entry.windRadius), box))
                ApplySphericalWind(storage, first, end, worldToSim.MultiplyPoint3(position), entry.windRadius, strength, steps);
            continue;
        }
        // This passes over the kind given to an unusable shape; its reference is still dropped at
        // release.
        if (entry.kind > kForceFieldBox || entry.parameters == nullptr)
            continue;
        Matrix4x4f worldToField;
        // A field scaled to 0 on an axis has no inverse, so particles cannot be brought into its
        // space and it is skipped.
        if (!InvertMatrix4x4Full(entry.transform, worldToField))
            continue;
        // One matrix takes particles into the field's space, the other brings results back to the
        // simulation's space.
        const Matrix4x4f simToField = worldToField * simToWorld;
        const Matrix4x4f fieldToSim = worldToSim * entry.transform;
        float scaleX = Magnitude(entry.transform.GetAxisX());
        if (entry.transform.GetDeterminant() < 0.0f)
            scaleX = -scaleX;
        // The longest axis stretches the outer range to a world radius: axis lengths 1, 2 and 3
        // with outerRange 5 give 15. A field whose sphere misses the particle bounds is skipped
        // whole.
        const float maxScale = std::max(std::fabs(scaleX), std::max(Magnitude(entry.transform.GetAxisY()),
                                                                    Magnitude(entry.transform.GetAxisZ())));
        if (!IntersectSphereAABB(Sphere(position, entry.parameters->outerRange * maxScale), box))
            continue;
        ForceFieldApplyShape(entry.kind, storage, first, end, simToField, fieldToSim, *entry.parameters, steps, multiplier);
    }
    // Winds at the end of the list have no later source to flush them.
    flushWinds();
}

void ExternalForcesModule::ReleaseForces(ExternalForcesUpdateData& data)
{
    for (ExternalForceEntry& entry : data.forceEntries)
        if (entry.kind != kExternalForceWind && entry.parameters != nullptr)
            ParticleSystemForceFieldParameters::Release(entry.parameters);
    // Emptying the list is what makes a second release do nothing.
    data.forceEntries.clear_dealloc();
}
