#pragma once

// The two custom data streams of each particle: off, up to four numbers
// over its lifetime, or a colour.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;

class CustomDataModule : public ParticleSystemModule
{
public:
    explicit CustomDataModule(MemLabelId label = kMemParticles)
        : vector{{MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)},
                 {MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)}},
          color{MinMaxGradient(label), MinMaxGradient(label)}
    {
        CustomDataModule::Reset();
    }

    static const char* GetTypeString() { return "CustomDataModule"; }

    void Reset() override
    {
        enabled = false;
        for (int s = 0; s < 2; ++s)
        {
            mode[s] = 0;
            vectorComponentCount[s] = 4;
            color[s].Reset(MinMaxGradientMode::OneColor);
            for (MinMaxCurve& component : vector[s])
                component.Reset(MinMaxCurveMode::Constant, 0.0f);
        }
    }
    // Every curve of a stream is stored whatever its mode and count.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kModes[2] = {"mode0", "mode1"};
        static const char* const kCounts[2] = {"vectorComponentCount0", "vectorComponentCount1"};
        static const char* const kColors[2] = {"color0", "color1"};
        static const char* const kVectors[2][4] = {{"vector0_0", "vector0_1", "vector0_2", "vector0_3"},
                                                   {"vector1_0", "vector1_1", "vector1_2", "vector1_3"}};
        TransferEnabled(transfer);
        for (int s = 0; s < 2; ++s)
        {
            transfer.Transfer(mode[s], kModes[s]);
            mode[s] = std::clamp(mode[s], 0, 2);
            transfer.Transfer(vectorComponentCount[s], kCounts[s]);
            vectorComponentCount[s] = std::clamp(vectorComponentCount[s], 1, 4);
            transfer.Transfer(color[s], kColors[s]);
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(vector[s][c], kVectors[s][c]);
        }
    }

    // Fills the streams that are on: numbers for the particles of
    // [first, end), a colour for every live particle. Streams that are off
    // keep what they hold.
    void Update(ParticleStorage& particles, size_t first, size_t end) const;
    // Nothing to check: the transfer keeps the modes and counts in range.
    void CheckConsistency() {}

    // 0 off, 1 numbers, 2 colour.
    std::int32_t mode[2];
    std::int32_t vectorComponentCount[2];
    MinMaxCurve vector[2][4];
    MinMaxGradient color[2];
};
