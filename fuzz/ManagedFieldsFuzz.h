#pragma once

// The shared body of the fuzz targets that read stored managed fields:
// the bytes go into an object's fields through the binary reader, or
// through the type-tree reader under the class's own tree or under a tree
// read from the front of the bytes.

#include <cstdint>
#include <map>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFileTypeTrees.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/engine/Object.h"

namespace ManagedFieldsFuzz
{
    struct Mode
    {
        bool typeTree;
        // With typeTree: the tree comes from the bytes, in format 0 to 3.
        bool storedTree;
        int format;
    };

    inline void BuildOwnTree(mrt::Object* instance, TypeTree& tree, MonoScriptCache* scriptCache = nullptr)
    {
        TypeTreeBuildVisitor visitor(tree);
        visitor.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(visitor, instance, instance->GetClass(), scriptCache);
        visitor.EndTransfer();
    }

    // What a program may keep across inputs: the command lists of the
    // component's script, through which the engine itself reads a stored
    // component, and the class's own tree.
    struct Kept
    {
        MonoScriptCache* scriptCache = nullptr;
        const TypeTree* ownTree = nullptr;
    };

    // For a managed component of a program whose every input reads into a
    // like instance (a copy of one built control, a new component of a
    // class): its script's command lists, and the own tree of its class,
    // built from the first instance read and then kept (the tree each input
    // would build is the same). Without them every input built a command
    // list and a tree of its own: about 8 % of a dropdown input.
    inline Kept KeptFor(VezozEngine::Object* component)
    {
        Kept kept;
        Object* native = static_cast<Object*>(component->GetCachedPtr());
        if (native != nullptr && native->Is<MonoBehaviour>())
            kept.scriptCache = static_cast<MonoBehaviour*>(native)->GetScriptCache();
        // Held by a plain pointer: still reachable, not a leak, when the process ends.
        static auto* s_Trees = new std::map<const mrt::ClassInfo*, TypeTree*>();
        TypeTree*& tree = (*s_Trees)[component->GetClass()];
        if (tree == nullptr)
        {
            tree = new TypeTree();
            BuildOwnTree(component, *tree, kept.scriptCache);
        }
        kept.ownTree = tree;
        return kept;
    }

    inline void Read(mrt::Object* instance, Mode mode, const uint8_t* cursor, const uint8_t* end, const Kept& kept = {})
    {
        TypeTree built;
        const TypeTree* tree = &built;
        if (mode.typeTree)
        {
            if (mode.storedTree)
            {
                const int versions[4] = {17, 10, 9, 3};
                if (!ReadTypeTree(built, cursor, end, versions[mode.format & 3], false))
                    return;
            }
            else if (kept.ownTree != nullptr)
                tree = kept.ownTree;
            else
                BuildOwnTree(instance, built);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(cursor, end);
        MemoryCacheReader source(bytes);
        if (mode.typeTree)
        {
            TypeTreeReadVisitor reader;
            reader.Begin(&source, tree->Root(), 0, bytes.size());
            reader.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
            TransferManagedFields(reader, instance, instance->GetClass(), kept.scriptCache);
            reader.EndTransfer();
            reader.End();
        }
        else
        {
            BinaryReadVisitor reader;
            reader.Begin(&source, 0, bytes.size());
            TransferManagedFields(reader, instance, instance->GetClass(), kept.scriptCache);
            reader.End();
        }
    }
}
