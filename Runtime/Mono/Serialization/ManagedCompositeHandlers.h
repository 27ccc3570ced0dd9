#pragma once

// The handlers of composite values behind managed wrappers in the handler
// families of the binary write and read, type-tree build and read and
// reference remap visitors: the engine's own values and those whose records
// a module adds (ManagedFieldTransfer.h). Included only where a family is made.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Mono/Serialization/ManagedMarshal.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// What a composite value's handlers do beyond copying it: whether the
// reference remap runs the value's own transfer between the copies, and what
// follows a read that stored values into a field or an array.
struct ManagedCompositeTraits
{
    static constexpr bool kRemapTransfers = false;
    static void AfterRead(mrt::Object* value) { (void)value; }
    static void AfterReadArray(const ManagedArrayHolder& holder) { (void)holder; }
};

namespace ManagedCompositeHandlers
{
    template<class V> constexpr bool kWrite = std::is_same_v<V, BinaryWriteVisitor>;
    template<class V> constexpr bool kRead = std::is_same_v<V, BinaryReadVisitor>;
    template<class V> constexpr bool kBuild = std::is_same_v<V, TypeTreeBuildVisitor>;
    template<class V> constexpr bool kTreeRead = std::is_same_v<V, TypeTreeReadVisitor>;
    template<class V> constexpr bool kRemap = std::is_same_v<V, PPtrRemapVisitor>;
    template<class V> constexpr bool kReading = kRead<V> || kTreeRead<V>;


    inline void* FieldAddress(const ManagedFieldCommandData& c, const ManagedTransferContext& ctx)
    {
        return ctx.object.base ? ManagedFieldAddress(ctx.object, c.fieldOffset) : nullptr;
    }
    inline ScriptingObjectPtr* FieldSlot(const ManagedFieldCommandData& c, const ManagedTransferContext& ctx)
    {
        return static_cast<ScriptingObjectPtr*>(FieldAddress(c, ctx));
    }

    // Bounds of what a read may allocate: the least stream bytes of one element.
    template<class Native> constexpr uint64_t MinimumElementBytes()
    {
        if constexpr (std::is_same_v<Native, core::string>)
            return 4;
        else if constexpr (std::is_same_v<Native, AnimationCurve>)
            return 16;
        else if constexpr (std::is_same_v<Native, Gradient>)
            return 168;
        else
            return sizeof(Native);
    }

    // Reads count and elements of a binary array into a temporary, refusing
    // a count that cannot fit in the bytes left. False when refused.
    template<class Native>
    bool ReadBinaryArray(BinaryReadVisitor& v, dynamic_array<Native>& out)
    {
        int32_t count = 0;
        v.GetCachedReader().Read(count);
        if (!v.AcceptElementCount(count, MinimumElementBytes<Native>()))
            return false;
        out.resize_initialized((size_t)count);
        if constexpr (SerializeLeafTraits<Native>::kIsLeaf)
        {
            if (count > 0)
                v.ReadDirect(out.data(), (size_t)count * sizeof(Native));
        }
        else
        {
            for (Native& element : out)
                v.Read(element);
        }
        v.Align();
        return !v.HasError();
    }

    template<class V, class Native, class Traits = ManagedCompositeTraits>
    void CompositeSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        V& v = ManagedVisitor<V>(ctx);
        ScriptingObjectPtr* slot = FieldSlot(c, ctx);
        typedef ManagedWrapperMarshal<Native> Marshal;
        Native native{};
        if constexpr (kRemap<V>)
        {
            if (slot == nullptr)
                return;
            Marshal::FromManaged(c.fieldClass, *slot, native);
            if constexpr (Traits::kRemapTransfers)
            {
                if (c.metaFlags != 0)
                    v.PushMetaFlags((uint32_t)c.metaFlags);
                v.Transfer(native, c.fieldName);
                if (c.metaFlags != 0)
                    v.PopMetaFlags();
            }
            Marshal::ToManaged(c.fieldClass, native, *slot);
        }
        else if constexpr (kWrite<V>)
        {
            // A null field writes the class's default value and stays null.
            ScriptingObjectPtr wrapper = slot ? *slot : ScriptingObjectPtr();
            Marshal::FromManaged(c.fieldClass, wrapper, native);
            v.Transfer(native, c.fieldName, (uint32_t)c.metaFlags);
        }
        else
        {
            const bool found = v.Transfer(native, c.fieldName, (uint32_t)c.metaFlags);
            if constexpr (kReading<V>)
                if (found && slot)
                {
                    Marshal::ToManaged(c.fieldClass, native, *slot);
                    Traits::AfterRead(slot->Get());
                }
        }
    }

    template<class V, class Native, class Traits = ManagedCompositeTraits>
    void CompositeArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        V& v = ManagedVisitor<V>(ctx);
        ManagedArrayHolder& holder = *ctx.holder;
        typedef ManagedWrapperMarshal<Native> Marshal;
        dynamic_array<Native> values(kMemTempAlloc);
        if constexpr (kRemap<V>)
        {
            Marshal::ArrayFromManaged(values, holder);
            if constexpr (Traits::kRemapTransfers)
            {
                if (c.metaFlags != 0)
                    v.PushMetaFlags((uint32_t)c.metaFlags);
                v.Transfer(values, c.fieldName);
                if (c.metaFlags != 0)
                    v.PopMetaFlags();
            }
            Marshal::ArrayToManaged(values, holder, c.transferClass);
        }
        else if constexpr (kWrite<V>)
        {
            Marshal::ArrayFromManaged(values, holder);
            v.Transfer(values, c.fieldName, (uint32_t)c.metaFlags);
        }
        else if constexpr (kBuild<V>)
            v.Transfer(values, c.fieldName, (uint32_t)c.metaFlags);
        else if constexpr (kRead<V>)
        {
            if (ReadBinaryArray(v, values))
            {
                Marshal::ArrayToManaged(values, holder, c.transferClass);
                Traits::AfterReadArray(holder);
            }
        }
        else
        {
            if (v.Transfer(values, c.fieldName, (uint32_t)c.metaFlags))
            {
                Marshal::ArrayToManaged(values, holder, c.transferClass);
                Traits::AfterReadArray(holder);
            }
        }
    }
}
