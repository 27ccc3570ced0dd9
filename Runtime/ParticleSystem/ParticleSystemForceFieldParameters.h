#pragma once

// The effect parameters of one force field, shared by reference count
// between the main thread and the particle update jobs that read them. The
// main thread changes a record only after Unshare has made it private.

#include <atomic>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ParticleSystemForceFieldParameters
{
    explicit ParticleSystemForceFieldParameters(MemLabelId label);
    // Copies every field and deep-copies the curves and voxels; count 1.
    ParticleSystemForceFieldParameters(const ParticleSystemForceFieldParameters& source);
    ParticleSystemForceFieldParameters& operator=(const ParticleSystemForceFieldParameters&) = delete;

    static ParticleSystemForceFieldParameters* Create(MemLabelId label);
    void AddReference() { refCount.fetch_add(1, std::memory_order_seq_cst); }
    // The last holder destroys the record.
    static void Release(ParticleSystemForceFieldParameters* record);
    // The record itself when held once, else a private copy; the caller
    // stores the result in place of its old pointer.
    static ParticleSystemForceFieldParameters* Unshare(ParticleSystemForceFieldParameters* record);

    MemLabelId label;
    std::atomic<std::int32_t> refCount;
    std::int32_t shape;
    float innerRange;
    float outerRange;
    float length;
    float gravityFlipFraction;
    float randomTilt[2];
    MinMaxCurve directionX;
    MinMaxCurve directionY;
    MinMaxCurve directionZ;
    MinMaxCurve gravity;
    MinMaxCurve orbitSpeed;
    MinMaxCurve orbitAttraction;
    MinMaxCurve drag;
    bool multiplyDragByParticleSize;
    bool multiplyDragByParticleVelocity;
    // The volume texture's instance id.
    std::int32_t vectorField;
    MinMaxCurve vectorFieldSpeed;
    MinMaxCurve vectorFieldAttraction;
    std::int32_t cachedVectorFieldID;
    dynamic_array<ColorRGBAf> voxels;
    std::int32_t voxelWidth;
    std::int32_t voxelHeight;
    std::int32_t voxelDepth;
};
