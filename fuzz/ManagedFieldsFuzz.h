#pragma once

// The shared body of the fuzz targets that read stored managed fields:
// the bytes go into an object's fields through the binary reader, or
// through the type-tree reader under the class's own tree or under a tree
// read from the front of the bytes.

#include <cstdint>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFileTypeTrees.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace ManagedFieldsFuzz
{
    struct Mode
    {
        bool typeTree;
        // With typeTree: the tree comes from the bytes, in format 0 to 3.
        bool storedTree;
        int format;
    };

    inline void BuildOwnTree(mrt::Object* instance, TypeTree& tree)
    {
        TypeTreeBuildVisitor visitor(tree);
        visitor.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(visitor, instance, instance->GetClass(), nullptr);
        visitor.EndTransfer();
    }

    inline void Read(mrt::Object* instance, Mode mode, const uint8_t* cursor, const uint8_t* end)
    {
        TypeTree tree;
        if (mode.typeTree)
        {
            if (mode.storedTree)
            {
                const int versions[4] = {17, 10, 9, 3};
                if (!ReadTypeTree(tree, cursor, end, versions[mode.format & 3], false))
                    return;
            }
            else
                BuildOwnTree(instance, tree);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(cursor, end);
        MemoryCacheReader source(bytes);
        if (mode.typeTree)
        {
            TypeTreeReadVisitor reader;
            reader.Begin(&source, tree.Root(), 0, bytes.size());
            reader.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
            TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
            reader.EndTransfer();
            reader.End();
        }
        else
        {
            BinaryReadVisitor reader;
            reader.Begin(&source, 0, bytes.size());
            TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
            reader.End();
        }
    }
}
