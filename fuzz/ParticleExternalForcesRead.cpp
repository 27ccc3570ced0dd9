// Arbitrary bytes as a particle system's external forces module, through the
// binary read or the read under the module's type tree. A damaged influence
// list is refused with the list as it was; whatever is read is then gathered
// as an update gathers it, walked by the reference remap, and written again.
//
// First byte: bit 0 the type-tree read; bit 1 a list of three references
// before the read (so shrinking and growing reads are both reached).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

const TypeTree& ExternalForcesTree()
{
    static const TypeTree* tree = [] {
        TypeTree* t = new TypeTree();
        ExternalForcesModule module;
        module.influenceList.resize_initialized(1);
        BuildTypeTreeForValue(module, ExternalForcesModule::GetTypeString(), *t);
        return t;
    }();
    return *tree;
}

struct Identity : GenerateIDFunctor
{
    int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id; }
};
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
    ExternalForcesModule module;
    if ((data[0] & 2) != 0)
        module.influenceList.resize_initialized(3);
    const size_t before = module.influenceList.size();
    const bool read = typeTree ? ReadValueWithTypeTree(module, ExternalForcesModule::GetTypeString(), ExternalForcesTree(), bytes)
                               : ReadObjectFromVector(module, bytes);
    if (module.influenceFilter < 0 || module.influenceFilter > 2)
        __builtin_trap();
    // A list never grows beyond what the bytes could hold.
    if (module.influenceList.size() > before && module.influenceList.size() > bytes.size() / 12 + 1)
        __builtin_trap();
    (void)read;

    module.enabled = true;
    ExternalForcesUpdateData gathered;
    module.PrepareForces(gathered);

    Identity identity;
    PPtrRemapVisitor remap(0, true);
    remap.SetFunctor(&identity);
    module.Transfer(remap);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToVector(module, written);
    return 0;
}
