#pragma once

// The fuzz targets' read of a stored object: through the binary reader, or
// through the type-tree reader against the class's own tree, in either byte
// order.

#include <cstdint>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

inline void ReadStoredObject(Object& object, const char* className, bool typeTree, bool swapped,
                             const dynamic_array<uint8_t>& bytes)
{
    if (typeTree)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        ReadValueWithTypeTree(object, className, tree, bytes, swapped ? kStoredByteOrderSwapped : 0);
    }
    else
        ReadObjectFromBuffer(object, bytes);
}
