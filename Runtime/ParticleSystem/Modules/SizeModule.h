#pragma once

// The size of each particle over its lifetime, as a factor of its start size; the x axis
// is stored as "curve" and serves all axes unless they are separate.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/Modules/AxisCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
struct Particle;

class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label = kMemParticles) : x(label), y(label), z(label), separateAxes(false)
    {
        SizeModule::Reset();
    }

    static const char* GetTypeString() { return "SizeModule"; }

    void Reset() override
    {
        enabled = false;
        ResetSizeCurves(x, y, z);
        separateAxes = false;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferSizeCurves(transfer, x, y, z);
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }

    // size := start size x max(0, value at the age) over [first, end).
    void Update(ParticleStorage& particles, std::size_t first, std::size_t end) const;
    // size (the record's start size) times the value at the record's age.
    void UpdateSingle(const Particle& record, bool threeAxes, float size[3]) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
};
