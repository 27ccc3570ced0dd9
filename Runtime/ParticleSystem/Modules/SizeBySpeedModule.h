#pragma once

// The size of each particle by its speed; the x axis is stored as "curve".

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/AxisCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
struct Particle;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label = kMemParticles) : x(label), y(label), z(label), range(0.0f, 1.0f), separateAxes(false)
    {
        SizeBySpeedModule::Reset();
    }

    static const char* GetTypeString() { return "SizeBySpeedModule"; }

    void Reset() override
    {
        enabled = false;
        ResetSizeCurves(x, y, z);
        range = Vector2f(0.0f, 1.0f);
        separateAxes = false;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferSizeCurves(transfer, x, y, z);
        transfer.Transfer(range, "range");
        ClampSpeedRange(range);
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }

    // size := (size when sizeAlreadySet, else start size) x max(0, value at
    // the speed) over [first, end).
    void Update(ParticleStorage& particles, std::size_t first, std::size_t end, bool sizeAlreadySet) const;
    void UpdateSingle(const Particle& record, bool threeAxes, float size[3]) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    // The lowest and highest speed.
    Vector2f range;
    bool separateAxes;
};
