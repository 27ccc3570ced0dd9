/*
 * Write flattens one object's managed fields into bytes, and the two readers load such bytes into
 * another object and report whether that went cleanly. All of them run the same
 * TransferManagedFields over the object's class, so the visitor passed in decides whether fields
 * are written, read or merely described. A reader must therefore get an object whose fields suit
 * the bytes that Write produced.
 */
#pragma once

// Writes an object's managed fields and reads them back, with the binary
// reader or the type-tree reader under the written object's own tree.

#include <cstdint>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace StoredFormTest
{
    inline dynamic_array<uint8_t> Write(mrt::Object* instance)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, instance, instance->GetClass(), nullptr);
        // End comes before the return, so the array is handed over only once the cached writer has
        // finished with it.
        writer.GetCachedWriter().End();
        return data;
    }

    inline bool ReadBinary(mrt::Object* instance, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader(0);
        reader.Begin(&source, 0, data.size());
        TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
        const bool ok = !reader.HasError();
        // Success also needs every byte consumed: stopping at 20 of 24 bytes fails even when no
        // error was flagged.
        return reader.End() == data.size() && ok;
    }

    // With a script cache the reader runs the class's cached command lists,
    // as loading a scene does.
    inline bool ReadWithOwnTree(mrt::Object* written, mrt::Object* instance, const dynamic_array<uint8_t>& data,
                                MonoScriptCache* cache = nullptr)
    {
        // Built from the written object rather than the one being read, so the tree describes the
        // layout the bytes really have.
        TypeTree tree;
        TypeTreeBuildVisitor builder(tree);
        builder.BeginTransfer("Base", written->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(builder, written, written->GetClass(), nullptr);
        builder.EndTransfer();

        MemoryCacheReader source(data);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, data.size(), 0);
        // The root is opened under "Base", the name the builder gave it above.
        reader.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
        TransferManagedFields(reader, instance, instance->GetClass(), cache);
        reader.EndTransfer();
        reader.End();
        return !reader.HasError();
    }
}
