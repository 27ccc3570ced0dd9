// Reads arbitrary bytes as a stored light-probe asset and as a stored
// reflection probe (the first byte picks: bit 0 the type tree, bit 1 the
// other byte order), then walks the tetrahedralisation for points spread over
// and around the probes, from starts inside and outside the cells, and asks
// the probe for what loading and the renderers ask. A damaged asset must
// never make the walk read outside its arrays or loop without end.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    void ReadStored(Object& object, uint8_t selector, const dynamic_array<uint8_t>& buffer)
    {
        ReadStoredObject(object, (selector & 1) != 0, (selector & 2) != 0, buffer);
    }

    void WalkRandomPoints(const LightProbes& probes, uint32_t seed)
    {
        uint32_t state = seed | 1u;
        auto next = [&state]() {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        auto coordinate = [&next]() { return ((float)(next() % 20001) - 10000.0f) * 0.01f; };
        int32_t cell = -1;
        float weights[4];
        for (int i = 0; i < 64; ++i)
        {
            const Vector3f point(coordinate(), coordinate(), coordinate());
            if (i % 8 == 0)
                cell = (int32_t)next();
            probes.m_Data.GetInterpolationWeights(point, cell, weights);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    const uint8_t selector = data[0];

    LightProbes* probes = CreateObjectOfType<LightProbes>();
    ReadStored(*probes, selector, buffer);
    WalkRandomPoints(*probes, (uint32_t)size * 2654435761u);
    DestroySingleObject(probes);

    // The reflection probe is read on an object of its own, as a scene's is.
    GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
    ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
    ReadStored(*probe, selector, buffer);
    probe->CheckConsistency();
    probe->GetTexture();
    probe->GetBounds();
    probe->GetTextureHDRDecodeValues();
    DestroyObjectHighLevel(go, true);
    return 0;
}
