/*
 * Creates, copies and destroys force-field parameter records that several holders share through an
 * atomic count. Create hands out a record already held once, Release drops one hold and frees the
 * record with the last, and Unshare gives a holder something it may write to. Unshare goes through
 * the copy constructor and then Release, so the caller's old hold is traded for the new record.
 */
#include "Runtime/ParticleSystem/ParticleSystemForceFieldParameters.h"

#include "Runtime/ParticleSystem/LabelledAllocation.h"

ParticleSystemForceFieldParameters::ParticleSystemForceFieldParameters(MemLabelId inLabel)
    : label(inLabel), refCount(1), shape(0), innerRange(0.0f), outerRange(1.0f), length(1.0f), gravityFlipFraction(0.0f),
      randomTilt{0.0f, 0.0f}, directionX(inLabel), directionY(inLabel), directionZ(inLabel), gravity(inLabel),
      orbitSpeed(inLabel), orbitAttraction(inLabel), drag(inLabel), multiplyDragByParticleSize(false),
      multiplyDragByParticleVelocity(false), vectorField(0), vectorFieldSpeed(inLabel), vectorFieldAttraction(inLabel),
      cachedVectorFieldID(0), voxels(inLabel), voxelWidth(0), voxelHeight(0), voxelDepth(0)
{
}

// The count starts at 1 instead of being copied, because the holders of the source do not hold
// this record.
ParticleSystemForceFieldParameters::ParticleSystemForceFieldParameters(const ParticleSystemForceFieldParameters& s)
    : label(s.label), refCount(1), shape(s.shape), innerRange(s.innerRange), outerRange(s.outerRange), length(s.length),
      gravityFlipFraction(s.gravityFlipFraction), randomTilt{s.randomTilt[0], s.randomTilt[1]}, directionX(s.directionX),
      directionY(s.directionY), directionZ(s.directionZ), gravity(s.gravity), orbitSpeed(s.orbitSpeed),
      orbitAttraction(s.orbitAttraction), drag(s.drag), multiplyDragByParticleSize(s.multiplyDragByParticleSize),
      multiplyDragByParticleVelocity(s.multiplyDragByParticleVelocity), vectorField(s.vectorField),
      vectorFieldSpeed(s.vectorFieldSpeed), vectorFieldAttraction(s.vectorFieldAttraction),
      cachedVectorFieldID(s.cachedVectorFieldID), voxels(s.voxels, s.voxels.get_memory_label()), voxelWidth(s.voxelWidth),
      voxelHeight(s.voxelHeight), voxelDepth(s.voxelDepth)
{
}

ParticleSystemForceFieldParameters* ParticleSystemForceFieldParameters::Create(MemLabelId label)
{
    return NewWithLabel<ParticleSystemForceFieldParameters>(label, 8, label);
}

void ParticleSystemForceFieldParameters::Release(ParticleSystemForceFieldParameters* record)
{
    // fetch_sub returns the count before the subtraction: 1 means this was the last hold, 2 leaves
    // one holder.
    if (record->refCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // The label is read out first, since it lives in the record being deleted.
    const MemLabelId label = record->label;
    DeleteWithLabel(record, label);
}

ParticleSystemForceFieldParameters* ParticleSystemForceFieldParameters::Unshare(ParticleSystemForceFieldParameters* record)
{
    // A count of 1 can only be the caller's own hold.
    if (record->refCount.load(std::memory_order_seq_cst) == 1)
        return record;
    ParticleSystemForceFieldParameters* copy = NewWithLabel<ParticleSystemForceFieldParameters>(record->label, 8, *record);
    // The other holders may have let go meanwhile: then this was the last.
    Release(record);
    return copy;
}
