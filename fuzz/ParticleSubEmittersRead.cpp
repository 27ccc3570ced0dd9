// Arbitrary bytes as a particle system's sub-emitters module, through the
// binary read or the read under the module's type tree. A damaged list is
// refused with the list as it was, or read clamped; whatever is read is then
// ordered and gathered as the update gathers it, walked by the reference
// remap, and written again.
//
// First byte: bit 0 the type-tree read; bit 1 a list of three entries
// before the read (so shrinking and growing reads are both reached).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

const TypeTree& SubModuleTree()
{
    static const TypeTree* tree = [] {
        TypeTree* t = new TypeTree();
        SubModule module;
        BuildTypeTreeForValue(module, SubModule::GetTypeString(), *t);
        return t;
    }();
    return *tree;
}

struct Identity : GenerateIDFunctor
{
    int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id; }
};

bool EntryLess(const void* a, const void* b)
{
    const SubEmitterData& x = *static_cast<const SubEmitterData*>(a);
    const SubEmitterData& y = *static_cast<const SubEmitterData*>(b);
    return x.type != y.type ? x.type < y.type : x.emitter.GetInstanceID() < y.emitter.GetInstanceID();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    const bool typeTree = (data[0] & 1) != 0;
    SubModule module;
    if ((data[0] & 2) != 0)
        module.subEmitters.resize_initialized(3);
    const size_t before = module.subEmitters.size();
    const bool read = typeTree ? ReadValueWithTypeTree(module, SubModule::GetTypeString(), SubModuleTree(), bytes)
                               : ReadObjectFromVector(module, bytes);
    // Every entry read is within its ranges.
    for (const SubEmitterData& entry : module.subEmitters)
        if (entry.type < 0 || entry.type > 4 || entry.emitProbability < 0.0f || entry.emitProbability > 1.0f)
            __builtin_trap();
    if (!read && module.subEmitters.size() > before && module.subEmitters.size() > bytes.size())
        __builtin_trap();

    ParticleSystem* children[64];
    std::int32_t properties[64];
    float probabilities[64];
    int counts[kSubEmitterTypeCount];
    if (module.GetSubEmittersCount() <= 64)
        module.GetSubEmitters(children, properties, probabilities, counts);

    dynamic_array<const void*> order(kMemTempAlloc);
    for (const SubEmitterData& entry : module.subEmitters)
        order.push_back(&entry);
    SortPointerRange(order.data(), order.data() + order.size(), std::ptrdiff_t(order.size()), &EntryLess);
    for (size_t i = 1; i < order.size(); ++i)
        if (EntryLess(order[i], order[i - 1]))
            __builtin_trap();

    Identity identity;
    PPtrRemapVisitor remap(0, true);
    remap.SetFunctor(&identity);
    module.Transfer(remap);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToVector(module, written);
    return 0;
}
