#pragma once

// A class reference field ("Type*"): stored as the persistent class id, -1
// for none; in memory the class's type record. An id the registry does not
// know reads as the registry's placeholder for it.

#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/serialize/SerializeTraits.h"

class TypeTreeReadVisitor;

struct PersistentClassID
{
    int32_t id = -1;
};
template<> struct SerializeLeafTraits<PersistentClassID>
{
    static constexpr bool kIsLeaf = true;
    static const char* GetTypeString() { return "Type*"; }
};
static_assert(sizeof(PersistentClassID) == 4);

const RuntimeTypeRecord* ClassForPersistentID(int32_t id);
inline int32_t PersistentIDOfClass(const RuntimeTypeRecord* type) { return type != nullptr ? type->GetPersistentTypeID() : -1; }

// False when a type-tree read found no such field (the reference is kept).
template<class TransferFunction>
bool TransferClassReference(TransferFunction& transfer, const RuntimeTypeRecord*& type, const char* name)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return true;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeReadVisitor>)
    {
        // Read as an int, so stored "Type*" and integer fields both convert.
        int32_t id = PersistentIDOfClass(type);
        if (!transfer.Transfer(id, name))
            return false;
        type = ClassForPersistentID(id);
        return true;
    }
    else
    {
        PersistentClassID stored{PersistentIDOfClass(type)};
        transfer.Transfer(stored, name);
        if (transfer.IsReading())
            type = ClassForPersistentID(stored.id);
        return true;
    }
}
