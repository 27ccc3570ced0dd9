// Reads arbitrary bytes as a stored GUI skin, with the binary read visitor
// or the type-tree read visitor under the class's own tree: no crash, no
// read past the buffer, no unbounded allocation, and once enabled every
// style slot holds a style.
//
// First byte: bit 0 type-tree read. The rest is the stored skin.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace FuzzGUISkin
{
    void Initialize()
    {
        RunOncePerProcess([] {
            EngineStartOptions options;
            AddEngineAssemblies(options);
            StartProgramEngine(options);
            CreateManagedHandlerTables();
        });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzGUISkin;
    Initialize();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    mrt::Ref<VezozEngine::GUISkin> skin = mrt::New<VezozEngine::GUISkin>();
    mrt::ClassInfo* klass = skin->GetClass();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader source(bytes);
    if (mode & 1)
    {
        TypeTree tree;
        TypeTreeBuildVisitor builder(tree);
        builder.BeginTransfer("Base", klass->Name().c_str(), nullptr, 0);
        TransferManagedFields(builder, skin.Get(), klass, nullptr);
        builder.EndTransfer();
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.BeginTransfer("Base", klass->Name().c_str(), nullptr, kAcceptAnyType);
        TransferManagedFields(reader, skin.Get(), klass, nullptr);
        reader.EndTransfer();
        reader.End();
    }
    else
    {
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        TransferManagedFields(reader, skin.Get(), klass, nullptr);
        reader.End();
    }
    skin->OnEnable();
    for (int i = 0; i < VezozEngine::GUISkin::kSlotCount; ++i)
        if (!skin->GetSlot(i))
            std::abort();
    return 0;
}
