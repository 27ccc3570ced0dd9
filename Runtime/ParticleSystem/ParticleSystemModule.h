#pragma once

// The base of the particle system's modules and main settings: a reset to
// defaults in the third virtual slot; a module adds its "enabled" flag,
// stored first and followed by alignment to 4 bytes.

#include <algorithm>
#include <cstdint>

class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
    virtual void Reset() = 0;
};

class ParticleSystemModule : public IParticleSystemProperties
{
public:
    bool enabled = false;

protected:
    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }
};

// The steps of module transfers that clamp a field right after it is
// visited: a writer stores the value held and leaves the clamped one.
template<class TransferFunction>
void TransferIntClampNonNegative(std::int32_t& field, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(field, name);
    field = std::max(field, 0);
}

// At least 1e-4; a NaN passes.
template<class TransferFunction>
void TransferFloatClampMin(float& field, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(field, name);
    if (field < 0.0001f)
        field = 0.0001f;
}

// Into [0, 1]; a NaN passes.
template<class TransferFunction>
void TransferFloatClampUnit(float& field, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(field, name);
    if (field < 0.0f)
        field = 0.0f;
    else if (field > 1.0f)
        field = 1.0f;
}

// Neither speed of a by-speed module's range below 0; a NaN stays.
template<class Range>
void ClampSpeedRange(Range& range)
{
    if (range.x <= 0.0f)
        range.x = 0.0f;
    if (range.y <= 0.0f)
        range.y = 0.0f;
}
