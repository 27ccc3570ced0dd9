// Reads arbitrary bytes into the managed fields of a script instance, with
// the binary read visitor or the type-tree read visitor (under the class's
// own tree or a stored tree taken from the input): counts that do not fit
// are refused, nothing reads past the buffer, and nested classes, lists,
// fixed buffers, strings, curves and references are rebuilt safely.
//
// First byte: bit 0 type-tree read, bit 1 stored tree from the input,
// bits 2-3 its format. The rest is the stored object (after the tree).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFileTypeTrees.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

#include "fuzz/ManagedFuzzScript.h"

namespace FuzzManaged
{
    void BuildOwnTree(mrt::Object* instance, TypeTree& tree)
    {
        TypeTreeBuildVisitor visitor(tree);
        visitor.BeginTransfer("Base", "Script", nullptr, 0);
        TransferManagedFields(visitor, instance, instance->GetClass(), nullptr);
        visitor.EndTransfer();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzManaged;
    Initialize();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    mrt::Ref<Script> script = mrt::New<Script>();
    // Existing containers, so that reuse and replacement both happen.
    script->numbers = mrt::Array<int32_t>::New(2);
    script->ratios = mrt::List<float>::From({1, 2});

    TypeTree tree;
    if (mode & 1)
    {
        if (mode & 2)
        {
            const int versions[4] = {17, 10, 9, 3};
            if (!ReadTypeTree(tree, cursor, end, versions[(mode >> 2) & 3], false))
                return 0;
        }
        else
            BuildOwnTree(script.Get(), tree);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(cursor, end);
    MemoryCacheReader source(bytes);
    if (mode & 1)
    {
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.BeginTransfer("Base", "Script", nullptr, kAcceptAnyType);
        TransferManagedFields(reader, script.Get(), script->GetClass(), nullptr);
        reader.EndTransfer();
        reader.End();
    }
    else
    {
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        TransferManagedFields(reader, script.Get(), script->GetClass(), nullptr);
        reader.End();
    }
    return 0;
}
