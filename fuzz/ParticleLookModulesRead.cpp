// Arbitrary bytes as one of the particle look modules (the texture sheet with
// its sprite list, colour, size and rotation over lifetime and by speed),
// through the binary read or the read under the module's type tree. A
// damaged module is refused or read clamped; whatever is read then updates a
// few particles (with and without 3D size and rotation, some of them moving,
// one without a lifetime) and their records, and writes again.
//
// First byte: bit 0 the type-tree read; bits 1 to 3 the module (0 texture
// sheet, 1 colour, 2 colour by speed, 3 size, 4 size by speed, 5 rotation,
// 6 rotation by speed, 7 texture sheet again after a consistency check).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

template<class T>
const TypeTree& TreeOf()
{
    static const TypeTree* tree = [] {
        TypeTree* t = new TypeTree();
        T module;
        BuildTypeTreeForValue(module, T::GetTypeString(), *t);
        return t;
    }();
    return *tree;
}

constexpr size_t kCount = 7;

void FillParticles(ParticleStorage& s, bool threeD)
{
    typedef ParticleStorage S;
    s.EnsureSize();
    s.EnsureAngularVelocity();
    if (threeD)
    {
        s.Enable3DSize();
        s.Enable3DRotation();
    }
    s.Reserve(32);
    s.SetSize(kCount);
    const float ages[kCount] = {0.0f, 12.5f, 50.0f, 99.0f, 100.0f, 100.00001f, 30.0f};
    const float speeds[kCount] = {0.0f, 0.5f, 1.0f, 1e30f, -3.0f, 2.0f, 0.25f};
    for (size_t i = 0; i < 8; ++i)
    {
        const size_t k = i < kCount ? i : 0;
        s.Get(S::kRandomSeed)[i] = std::uint32_t(i * 2654435761u);
        s.Get(S::kAgePercent)[i] = ages[k];
        // The last one has no lifetime.
        s.Get(S::kInvStartLifetime)[i] = k == kCount - 1 ? 0.0f : 0.5f;
        s.Get(S::kColor)[i] = 0xFF8040C0u;
        for (int c = 0; c < 3; ++c)
        {
            if (c == 0 || threeD)
            {
                s.Get(S::FloatChannel(S::kStartSizeX + c))[i] = 1.0f + float(c);
                s.Get(S::FloatChannel(S::kSizeX + c))[i] = 1.0f;
            }
            if (c == 2 || threeD)
            {
                s.Get(S::FloatChannel(S::kRotationX + c))[i] = 0.0f;
                s.Get(S::FloatChannel(S::kAngularVelocityX + c))[i] = 0.0f;
            }
            s.Get(S::FloatChannel(S::kVelocityX + c))[i] = c == 1 ? speeds[k] : 0.0f;
            s.Get(S::FloatChannel(S::kAnimatedVelocityX + c))[i] = 0.0f;
        }
    }
}

Particle Record(float start, float remaining, float speed)
{
    Particle p = {};
    p.startLifetime = start;
    p.remainingLifetime = remaining;
    p.velocity[0] = speed;
    p.randomSeed = 77;
    p.color = 0xFFFFFFFFu;
    p.startSize[0] = p.startSize[1] = p.startSize[2] = 1.0f;
    return p;
}

template<class T>
void Exercise(T& module, ParticleStorage& s)
{
    std::uint32_t colors[8];
    float frames[8];
    for (std::uint32_t& c : colors)
        c = 0xFF8040C0u;
    const Particle records[3] = {Record(2.0f, 1.0f, 0.5f), Record(0.0f, 0.0f, 0.0f), Record(1.0f, -1.0f, 1e38f)};
    if constexpr (std::is_same_v<T, UVModule>)
        module.Update(s, frames);
    else if constexpr (std::is_same_v<T, ColorModule> || std::is_same_v<T, ColorBySpeedModule>)
    {
        module.Update(s, colors);
        for (const Particle& r : records)
        {
            ColorRGBA32 c(255, 128, 64, 255);
            module.UpdateSingle(r, c);
        }
    }
    else if constexpr (std::is_same_v<T, SizeModule> || std::is_same_v<T, SizeBySpeedModule>)
    {
        if constexpr (std::is_same_v<T, SizeModule>)
            module.Update(s, 0, kCount);
        else
            module.Update(s, 1, kCount, true);
        for (const Particle& r : records)
        {
            float size[3] = {1.0f, 1.0f, 1.0f};
            module.UpdateSingle(r, true, size);
        }
    }
    else
    {
        module.Update(s, 0.5f, 0, kCount);
        if constexpr (std::is_same_v<T, RotationModule>)
            module.UpdateProcedural(s, 0.0f);
    }
}

template<class T>
void ReadAndExercise(const dynamic_array<uint8_t>& bytes, bool typeTree, bool check)
{
    T module;
    const bool read = typeTree ? ReadValueWithTypeTree(module, T::GetTypeString(), TreeOf<T>(), bytes) : ReadObjectFromVector(module, bytes);
    // A refused read may leave part of the module read: it still runs.
    (void)read;
    if constexpr (std::is_same_v<T, UVModule>)
        if (check)
            module.CheckConsistency();
    for (bool threeD : {false, true})
    {
        ParticleStorage s(kMemTempAlloc);
        FillParticles(s, threeD);
        Exercise(module, s);
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToVector(module, written);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    const bool typeTree = (data[0] & 1) != 0;
    switch ((data[0] >> 1) & 7)
    {
        case 1:
            ReadAndExercise<ColorModule>(bytes, typeTree, false);
            break;
        case 2:
            ReadAndExercise<ColorBySpeedModule>(bytes, typeTree, false);
            break;
        case 3:
            ReadAndExercise<SizeModule>(bytes, typeTree, false);
            break;
        case 4:
            ReadAndExercise<SizeBySpeedModule>(bytes, typeTree, false);
            break;
        case 5:
            ReadAndExercise<RotationModule>(bytes, typeTree, false);
            break;
        case 6:
            ReadAndExercise<RotationBySpeedModule>(bytes, typeTree, false);
            break;
        default:
            ReadAndExercise<UVModule>(bytes, typeTree, ((data[0] >> 1) & 7) == 7);
            break;
    }
    return 0;
}
