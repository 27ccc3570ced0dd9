// The handler families of the JSON read (kind 9) and write (kind 8) visitors.
// Each handler finds its field through the managed-field transfer's shared
// operations and hands it to the per-kind JSON functions; the records come
// from the row table, one handler set per row kind.

#include <algorithm>
#include <type_traits>
#include <utility>

#include "Modules/IMGUI/GUIValueMarshal.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Runtime/Mono/Serialization/ManagedMarshal.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
    // Empty tag types that pick the direction at compile time. Each handler below is one template
    // over a side, and the side's Visitor is the type under which the context's visitor is
    // fetched.
    struct ReadSide
    {
        typedef JsonReadVisitor Visitor;
    };
    struct WriteSide
    {
        typedef JsonWriteVisitor Visitor;
    };
    // Tested with if constexpr in the handlers, so the branch of the other side is not
    // instantiated. That is required, as the per-kind functions take one visitor type each and
    // would not compile with the other.
    template<class Side> constexpr bool kReads = std::is_same_v<Side, ReadSide>;

    // Answers null when the context has no object to work on. Callers must handle that themselves:
    // reads then store nothing in a field, and writes still emit a member from a substitute value.
    void* FieldAddress(const ManagedFieldCommandData& c, const ManagedTransferContext& ctx)
    {
        return ctx.object.base ? ManagedFieldAddress(ctx.object, c.fieldOffset) : nullptr;
    }
    // Views the field as a managed reference, so it fits only fields that hold one: strings,
    // wrapped composites and engine objects. Plain values go through FieldAddress.
    ScriptingObjectPtr* FieldSlot(const ManagedFieldCommandData& c, const ManagedTransferContext& ctx)
    {
        return static_cast<ScriptingObjectPtr*>(FieldAddress(c, ctx));
    }

    // Looked up in the row table at compile time, first match wins. Two kinds appear in two rows,
    // kJsonKindByte (rows 2 and 13) and kJsonKindUInt16 (rows 16 and 28); this works because both
    // rows of a pair give the same size, 1 and 2 bytes.
    template<JsonManagedKind K> constexpr int32_t kElementBytes = [] {
        for (const JsonManagedTypeRow& row : kJsonManagedTypeRows)
            if (row.kind == K)
                return row.elementBytes;
        // A kind without a row would get 0, and the size check in PlainSingle would then hold back
        // no field. A new kind therefore needs its row.
        return 0;
    }();

    // ----- plain values ---------------------------------------------------

    template<class Side, JsonManagedKind K>
    void PlainSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        void* address = FieldAddress(c, ctx);
        // A managed struct smaller than the native value is never touched.
        if (ManagedValueSize(c.fieldClass) < kElementBytes<K>)
            address = nullptr;
        if constexpr (kReads<Side>)
        {
            // Without a usable address the read is skipped altogether, so the member is not even
            // looked up.
            if (address)
                JsonReadManagedField(v, K, address, c.fieldName, (uint32_t)c.metaFlags);
        }
        else
        {
            // Stands in for the missing field so that the member is still written, with an
            // all-zero value. The 64 bytes match the largest plain kind, Matrix4x4; a larger plain
            // kind would need this buffer to grow, or the writer would read past it.
            alignas(16) unsigned char zero[64] = {};
            JsonWriteManagedField(v, K, address ? address : zero, c.fieldName, (uint32_t)c.metaFlags);
        }
    }

    // Works on the context's array holder and not on a field address, so the holder must be set
    // before this runs. Strings use this handler too, since their arrays go through the same
    // per-kind functions.
    template<class Side, JsonManagedKind K>
    void PlainArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        if constexpr (kReads<Side>)
            JsonReadManagedArray(v, K, c.transferClass, *ctx.holder, c.fieldName, (uint32_t)c.metaFlags);
        else
            JsonWriteManagedArray(v, K, *ctx.holder, c.fieldName, (uint32_t)c.metaFlags);
    }

    template<class Side, JsonManagedKind K>
    void PlainFixedBuffer(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        void* address = FieldAddress(c, ctx);
        // The field's class is the struct generated for the buffer, so its size is the capacity in
        // bytes: 16 bytes of Int32 make 4 elements. A null address comes with size 0, which means
        // no elements in either direction.
        const int32_t bytes = address ? ManagedValueSize(c.fieldClass) : 0;
        if constexpr (kReads<Side>)
            JsonReadManagedFixedBuffer(v, K, address, bytes, c.fieldName, (uint32_t)c.metaFlags);
        else
            JsonWriteManagedFixedBuffer(v, K, address, bytes, c.fieldName, (uint32_t)c.metaFlags);
    }

    // ----- strings --------------------------------------------------------

    template<class Side>
    void StringSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        ScriptingObjectPtr* slot = FieldSlot(c, ctx);
        if constexpr (kReads<Side>)
        {
            // Takes the new string when there is no field to store it in, so the read runs the
            // same way in both cases.
            ScriptingObjectPtr discarded;
            JsonReadManagedString(v, slot ? *slot : discarded, c.fieldName, (uint32_t)c.metaFlags);
        }
        else
            JsonWriteManagedString(v, slot ? static_cast<mrt::String*>(slot->Get()) : nullptr, c.fieldName, (uint32_t)c.metaFlags);
    }

    // ----- composite values behind managed wrappers -----------------------

    template<class Side, class Native>
    void CompositeSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        ScriptingObjectPtr* slot = FieldSlot(c, ctx);
        typedef ManagedWrapperMarshal<Native> Marshal;
        Native native{};
        if constexpr (kReads<Side>)
        {
            // The read comes first in the condition, so it runs even without a slot. If the member
            // is absent, the managed wrapper is left as it was, null included.
            if (JsonReadCompositeValue(v, native, c.fieldName, (uint32_t)c.metaFlags) && slot)
            {
                // The slot is passed by reference because a null field receives a newly created
                // wrapper here. The style callback has to follow, since it works on the wrapper
                // now in the slot.
                Marshal::ToManaged(c.fieldClass, native, *slot);
                if constexpr (std::is_same_v<Native, GUIStyle>)
                    CallGUIStyleAfterDeserialize(slot->Get());
            }
        }
        else
        {
            // A null field writes the class's default value and stays null.
            ScriptingObjectPtr wrapper = slot ? *slot : ScriptingObjectPtr();
            // The marshal gets a local copy of the reference, which is what keeps the object's own
            // field from being reassigned while writing.
            Marshal::FromManaged(c.fieldClass, wrapper, native);
            v.Transfer(native, c.fieldName, (uint32_t)c.metaFlags);
        }
    }

    template<class Side, class Native>
    void CompositeArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        typedef ManagedWrapperMarshal<Native> Marshal;
        dynamic_array<Native> values(kMemTempAlloc);
        if constexpr (kReads<Side>)
        {
            // An absent member leaves the holder's array alone, while a null member counts as read
            // and replaces it with an empty one.
            if (JsonReadCompositeArray(v, values, c.fieldName, (uint32_t)c.metaFlags))
            {
                Marshal::ArrayToManaged(values, *ctx.holder, c.transferClass);
                if constexpr (std::is_same_v<Native, GUIStyle>)
                    CallGUIStyleArrayAfterDeserialize(*ctx.holder);
            }
        }
        else
        {
            Marshal::ArrayFromManaged(values, *ctx.holder);
            v.Transfer(values, c.fieldName, (uint32_t)c.metaFlags);
        }
    }

    // ----- engine-object references ---------------------------------------

    template<class Side>
    void EngineObjectSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        ScriptingObjectPtr* slot = FieldSlot(c, ctx);
        if constexpr (kReads<Side>)
        {
            ScriptingObjectPtr discarded;
            // The transfer class is the class a resolved object must have; a reference that does
            // not fit it stores null.
            JsonReadObjectReference(v, c.transferClass, slot ? *slot : discarded, c.fieldName, (uint32_t)c.metaFlags);
        }
        else
            JsonWriteObjectReference(v, slot ? slot->Get() : nullptr, c.fieldName, (uint32_t)c.metaFlags);
    }

    template<class Side>
    void EngineObjectArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        if constexpr (kReads<Side>)
            JsonReadObjectReferenceArray(v, c.transferClass, *ctx.holder, c.fieldName, (uint32_t)c.metaFlags);
        else
            JsonWriteObjectReferenceArray(v, *ctx.holder, c.fieldName, (uint32_t)c.metaFlags);
    }

    // ----- nested classes and structs --------------------------------------

    template<class Side>
    void NestedSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        // Taken first: a null class field is created and stored, also when
        // the document lacks the member.
        ManagedObjectPart nested = GetOrCreateNestedValue(c, ctx);
        // Taken here and not inside run, because run is skipped when the document lacks the
        // member. This way the block is taken on each call.
        ManagedCommandCursor block = TakeSubCommandBlock(c, ctx);
        // Captures block and nested by reference, so it may only be called before this handler
        // returns.
        auto run = [&] { RunNestedCommands(block, &v, nested); };
        if constexpr (kReads<Side>)
            JsonReadNestedObject(v, c.fieldClass, c.fieldName, (uint32_t)c.metaFlags, run);
        else
            v.TransferWithWriter(c.fieldName, (uint32_t)c.metaFlags, run);
    }

    template<class Side>
    void NestedArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        auto& v = ManagedVisitor<typename Side::Visitor>(ctx);
        ManagedArrayHolder& holder = *ctx.holder;
        ManagedCommandCursor block = TakeSubCommandBlock(c, ctx);
        ScriptingClassPtr element = c.transferClass;
        NestedArrayIterator it(block, holder, element);
        it.Begin();
        if constexpr (kReads<Side>)
        {
            // An array of 3 calls the first lambda with 3, then the second with 0, 1 and 2. Null
            // calls only the first, with 0, and any other node calls neither, so the array is
            // kept.
            JsonReadNestedArray(
                v, element, c.fieldName, (uint32_t)c.metaFlags,
                [&](size_t count) { ResizeManagedArrayHolder(holder, element, (int32_t)count); },
                [&](size_t i) { RunNestedCommands(block, &v, it.SelectElement((int32_t)i)); });
        }
        else
        {
            // Clamps the holder's count to what the array really has: a count of 5 over 3 elements
            // gives 3, a negative count or a null array gives 0. SelectElement is thus never asked
            // for an index past the end.
            const int32_t count = holder.array ? std::min(std::max(holder.count, 0), holder.array->Length()) : 0;
            v.TransferWithWriter(c.fieldName, (uint32_t)c.metaFlags, [&] {
                // Done before the loop, so an empty or missing array is still written as [].
                v.GetCurrentNode()->SetArray();
                for (int32_t i = 0; i < count; ++i)
                {
                    ManagedObjectPart part = it.SelectElement(i);
                    // Each element gets a frame of its own with meta flags 0; the field's flags
                    // apply to the array as a whole.
                    v.TransferWithWriter("data", 0, [&] { RunNestedCommands(block, &v, part); });
                }
            });
        }
    }

    // ----- array fields and callbacks --------------------------------------

    template<class Side>
    void ArrayFieldAdapter(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        // Writing sees a missing array as empty and leaves the field.
        RunManagedArrayField(c, ctx, !kReads<Side>, kReads<Side>);
    }

    // The command says which callback it stands for, and the visitor's transfer flags can veto it.
    // With flags 0, an OnAfterDeserialize command runs when reading and is skipped when writing.
    template<class Side>
    void SerializationCallback(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        const uint32_t flags = ManagedVisitor<typename Side::Visitor>(ctx).GetFlags();
        bool run = false;
        if constexpr (kReads<Side>)
            run = JsonReadRunsCallback(flags, c.beforeSerialize != 0);
        else
            run = JsonWriteRunsCallback(flags, c.beforeSerialize != 0, c.afterDeserialize != 0);
        if (run)
            InvokeSerializationCallback(c, ctx.object);
    }

    // The three entries are the single, array and fixed-buffer handlers. Strings and wrapped
    // composites have no fixed-buffer handler. The choice depends on the kind alone, so rows that
    // share a kind, such as Boolean and Byte, get the same functions and differ only in their row
    // data.
    template<class Side, JsonManagedKind K>
    constexpr ManagedHandlerFamily::Record RecordOfKind()
    {
        if constexpr (K == kJsonKindString)
            return {&StringSingle<Side>, &PlainArray<Side, K>, nullptr};
        else if constexpr (K == kJsonKindAnimationCurve)
            return {&CompositeSingle<Side, AnimationCurve>, &CompositeArray<Side, AnimationCurve>, nullptr};
        else if constexpr (K == kJsonKindGradient)
            return {&CompositeSingle<Side, Gradient>, &CompositeArray<Side, Gradient>, nullptr};
        else if constexpr (K == kJsonKindRectOffset)
            return {&CompositeSingle<Side, RectOffset>, &CompositeArray<Side, RectOffset>, nullptr};
        else if constexpr (K == kJsonKindGUIStyle)
            return {&CompositeSingle<Side, GUIStyle>, &CompositeArray<Side, GUIStyle>, nullptr};
        else
            return {&PlainSingle<Side, K>, &PlainArray<Side, K>, &PlainFixedBuffer<Side, K>};
    }

    // Expands over the row indices and stores each row's handlers at its row number minus one:
    // Byte, row 13, lands in records[12]. The kind is a template argument, which is why this is a
    // fold over an index sequence and not a run-time loop.
    template<class Side, size_t... I>
    ManagedHandlerFamily MakeFamily(std::index_sequence<I...>)
    {
        // Value-initialised, so an entry that nothing below assigns stays null.
        ManagedHandlerFamily f{};
        ((f.records[kJsonManagedTypeRows[I].row - 1] = RecordOfKind<Side, kJsonManagedTypeRows[I].kind>()), ...);
        f.serializationCallback = &SerializationCallback<Side>;
        f.arrayFieldAdapter = &ArrayFieldAdapter<Side>;
        f.nestedSingle = &NestedSingle<Side>;
        f.nestedArray = &NestedArray<Side>;
        f.engineObjectSingle = &EngineObjectSingle<Side>;
        f.engineObjectArray = &EngineObjectArray<Side>;
        return f;
    }
}

void RegisterJsonReadManagedHandlers(ManagedHandlerTable& table)
{
    // The sequence covers the whole row table, whose length is asserted to equal the record count,
    // so a row added there is picked up here without further changes.
    FillManagedHandlerTable(table, MakeFamily<ReadSide>(std::make_index_sequence<kJsonManagedTypeRowCount>()));
}

void RegisterJsonWriteManagedHandlers(ManagedHandlerTable& table)
{
    // Uses the same rows as the read table, which keeps both directions in step on kinds and
    // record positions.
    FillManagedHandlerTable(table, MakeFamily<WriteSide>(std::make_index_sequence<kJsonManagedTypeRowCount>()));
}
