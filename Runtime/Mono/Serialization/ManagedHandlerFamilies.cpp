// The handler families of the binary write and read, type-tree build and
// read and reference remap visitors. One template per kind of value, its
// behaviour per visitor chosen at compile time; every family fills the
// same records (FillManagedHandlerTable).

#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Mono/Serialization/ManagedCompositeHandlers.h"
#include "Runtime/Mono/Serialization/ManagedMarshal.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/PropertyName.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/BitField.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// A named namespace: the shared handlers it takes in stay out of the other
// files of a jumbo batch.
namespace ManagedHandlerFamiliesFile
{
    using namespace ManagedCompositeHandlers;

    // A stored engine reference is handled as this pointer type: it is built from an instance ID
    // when written and asked for its instance ID after a read.
    typedef PPtr<Object> ObjectReference;
    // Stream bytes of one stored reference: file id and path id.
    constexpr uint64_t kReferenceStreamSize = 12;

    // Elements of the 1- and 2-byte kinds align once more.
    template<class Native> constexpr bool kSmall = SerializeLeafTraits<Native>::kIsLeaf && sizeof(Native) < 4;

    // A truth value read from outside bytes holds 0 or 1 only.
    template<class Native>
    void NormalizeTruthValue(const ManagedFieldCommandData& c, Native* values, size_t count)
    {
        // Byte fields share the handlers registered for Boolean, so the native type alone cannot
        // tell a truth value from a number and the meta flag decides. With the flag a stored 200
        // becomes 1; without it the byte stays 200. For other native types the body compiles to
        // nothing.
        if constexpr (std::is_same_v<Native, uint8_t>)
            if (c.metaFlags & kFieldMetaTruthValue)
                for (size_t i = 0; i < count; ++i)
                    values[i] = values[i] != 0 ? 1 : 0;
    }

    // ----- plain values: primitives and engine value structs --------------

    template<class V, class Native>
    void PlainSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        // Plain values hold no object references, so the remap has nothing to visit here. The
        // handler must still exist, because every family fills the same records.
        if constexpr (kRemap<V>)
            return;
        else
        {
            // The value passes through a native local rather than being transferred in place. A
            // read can therefore be dropped when the field is missing, and the managed memory
            // changes only once the whole value is there.
            V& v = ManagedVisitor<V>(ctx);
            void* address = FieldAddress(c, ctx);
            // A managed struct smaller than the engine value is never written past.
            if (ManagedValueSize(c.fieldClass) < (int32_t)sizeof(Native))
                address = nullptr;
            // Starts zeroed, then takes the current managed value. With no usable address the zero
            // value is still transferred, which keeps a binary stream in step with the fields that
            // follow.
            Native local{};
            if (address)
                std::memcpy(&local, address, sizeof(Native));
            // A type tree records where a plain number lies in the managed
            // instance (animation binds script fields by it); it reads nothing.
            Native* described = &local;
            // Only arithmetic types get the real address; engine structs such as vectors are
            // described through the local copy.
            if constexpr (kBuild<V> && std::is_arithmetic_v<Native>)
                if (address)
                    described = static_cast<Native*>(address);
            // The result matters to the reading visitors only: a field absent from the data leaves
            // the managed value as it was.
            const bool found = v.Transfer(*described, c.fieldName, (uint32_t)c.metaFlags);
            if constexpr (kSmall<Native>)
                v.Align();
            if constexpr (kReading<V>)
                if (found && address)
                {
                    // Must come before the copy, so that managed code never sees a bool holding a
                    // byte other than 0 or 1.
                    NormalizeTruthValue(c, &local, 1);
                    std::memcpy(address, &local, sizeof(Native));
                }
        }
    }

    // Shared end of both array reads: moves the decoded native elements into the managed array in
    // the holder. It does not touch the field itself; RunManagedArrayField stores the holder there
    // when ArrayFieldAdapter asks for write-back.
    template<class Native>
    void CopyIntoHolder(const ManagedFieldCommandData& c, ManagedTransferContext& ctx, dynamic_array<Native>& values)
    {
        ManagedArrayHolder& holder = *ctx.holder;
        const int32_t count = (int32_t)values.size();
        NormalizeTruthValue(c, values.data(), values.size());
        // An array that already has the right length is kept and overwritten, so other managed
        // references to it see the new values. With 4 elements held and 4 read it is reused; with
        // 5 read a new array is made.
        if (holder.array == nullptr || holder.count != count)
        {
            // The element class comes from transferClass, since fieldClass describes the field and
            // not its elements. If the allocation fails, the count returns to -1, the holder's
            // mark for having no array.
            holder.array = ScriptingArrayNew(c.transferClass, ManagedValueSize(c.transferClass), count);
            holder.count = holder.array ? count : -1;
        }
        // The raw copy is valid only when managed and native elements have the same size. With a
        // 12-byte native vector and a 16-byte managed element, a flat copy would shift every
        // element after the first.
        if (holder.array != nullptr && count > 0 && holder.array->ElementSize() == (int32_t)sizeof(Native))
            std::memcpy(holder.array->Data(), values.data(), (size_t)count * sizeof(Native));
    }

    // Runs as the element handler of an array field, so ctx.holder must be set; ArrayFieldAdapter
    // arranges that through RunManagedArrayField.
    template<class V, class Native>
    void PlainArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        if constexpr (kRemap<V>)
            return;
        else
        {
            V& v = ManagedVisitor<V>(ctx);
            ManagedArrayHolder& holder = *ctx.holder;
            if constexpr (kWrite<V> || kBuild<V>)
            {
                // A view of the managed elements; nothing is copied.
                dynamic_array<Native> view(kMemTempAlloc);
                // The view points straight into the managed array's data, so it must not outlive
                // this call and the visitor must not resize it. An element size that differs from
                // the native one leaves the view empty instead of misreading memory.
                if (holder.array != nullptr && holder.count > 0 && holder.array->ElementSize() == (int32_t)sizeof(Native))
                    view.assign_external(static_cast<Native*>(holder.array->Data()), (size_t)holder.count, (size_t)holder.count);
                // Transferred even when the view is empty: a type tree needs the field described,
                // and a binary stream needs its count for the reader to find.
                v.Transfer(view, c.fieldName, (uint32_t)c.metaFlags);
                if constexpr (kSmall<Native>)
                    v.Align();
            }
            else if constexpr (kRead<V>)
            {
                dynamic_array<Native> values(kMemTempAlloc);
                // The padding is consumed before the result is looked at, in the same place as the
                // writer emits it. If the read fails, the holder keeps the array it came with.
                const bool ok = ReadBinaryArray(v, values);
                if constexpr (kSmall<Native>)
                    v.Align();
                if (ok)
                    CopyIntoHolder(c, ctx, values);
            }
            else
            {
                dynamic_array<Native> values(kMemTempAlloc);
                // When the tree lacks the field, the holder is left alone and the script's
                // existing array survives.
                if (v.Transfer(values, c.fieldName, (uint32_t)c.metaFlags))
                    CopyIntoHolder(c, ctx, values);
            }
        }
    }

    // Fixed buffers lie inline in the managed object, so there is no holder and no array to
    // replace. The length is set by the script's declaration and cannot follow the data.
    template<class V, class Native>
    void PlainFixedBuffer(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        if constexpr (kRemap<V>)
            return;
        else
        {
            V& v = ManagedVisitor<V>(ctx);
            // The buffer's class covers all elements together, so its size gives the element
            // count: 32 bytes of int32_t make a capacity of 8.
            const int32_t capacity = ManagedValueSize(c.fieldClass) / (int32_t)sizeof(Native);
            Native* address = static_cast<Native*>(FieldAddress(c, ctx));
            if constexpr (kWrite<V> || kBuild<V>)
            {
                dynamic_array<Native> view(kMemTempAlloc);
                // The whole declared buffer is written, used or not, because nothing records how
                // many of its elements matter.
                if (address && capacity > 0)
                    view.assign_external(address, (size_t)capacity, (size_t)capacity);
                v.Transfer(view, c.fieldName, (uint32_t)c.metaFlags);
                if constexpr (kSmall<Native>)
                    v.Align();
            }
            else
            {
                dynamic_array<Native> values(kMemTempAlloc);
                // Only the binary read can clear this. A type-tree read that finds nothing leaves
                // the list empty, so n below is 0 and the buffer is untouched.
                bool ok = true;
                if constexpr (kRead<V>)
                {
                    ok = ReadBinaryArray(v, values);
                    if constexpr (kSmall<Native>)
                        v.Align();
                }
                else
                    v.Transfer(values, c.fieldName, (uint32_t)c.metaFlags);
                // Elements beyond the buffer are dropped; missing ones keep their values.
                const size_t n = std::min(values.size(), (size_t)std::max(capacity, 0));
                // Limited to the n elements that will be copied. With a capacity of 8 and 10
                // stored values, the first 8 are used; with 5 stored, the last 3 slots of the
                // buffer stay unchanged.
                NormalizeTruthValue(c, values.data(), n);
                if (ok && address && n > 0)
                    std::memcpy(address, values.data(), n * sizeof(Native));
            }
        }
    }

    // ----- strings --------------------------------------------------------

    template<class V>
    void StringSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        // Strings carry no object references either, so the remap passes them by.
        if constexpr (kRemap<V>)
            return;
        else
        {
            V& v = ManagedVisitor<V>(ctx);
            ScriptingObjectPtr* slot = FieldSlot(c, ctx);
            core::string text(kMemString);
            // Only the writer converts the managed string. The type-tree build describes an empty
            // text, as the layout does not depend on the content.
            if constexpr (kWrite<V>)
                if (slot)
                    text = ScriptingStringToUTF8(static_cast<mrt::String*>(slot->Get()));
            const bool found = v.Transfer(text, c.fieldName, (uint32_t)c.metaFlags);
            // Managed strings are immutable, so a read always puts a new string into the field.
            // The length is passed along, so the text does not depend on a terminator.
            if constexpr (kReading<V>)
                if (found && slot)
                    *slot = ScriptingObjectPtr(ScriptingStringNewWithLength(text.data(), text.size()));
        }
    }

    // Managed string arrays hold references and cannot be viewed as native memory the way
    // PlainArray does. Each element is converted separately, through a temporary list of native
    // strings.
    template<class V>
    void StringArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        if constexpr (kRemap<V>)
            return;
        else
        {
            V& v = ManagedVisitor<V>(ctx);
            ManagedArrayHolder& holder = *ctx.holder;
            dynamic_array<core::string> texts(kMemTempAlloc);
            if constexpr (kWrite<V>)
            {
                // A holder without an array counts as -1; clamping it to 0 writes an empty list
                // and avoids a huge size after the cast to size_t.
                const int32_t count = holder.array ? std::max(holder.count, 0) : 0;
                texts.resize_initialized((size_t)count);
                for (int32_t i = 0; i < count; ++i)
                    texts[(size_t)i] = ScriptingStringToUTF8(static_cast<mrt::String*>(holder.array->GetReference(i).Get()));
            }
            bool found = true;
            if constexpr (kRead<V>)
                found = ReadBinaryArray(v, texts);
            else
                found = v.Transfer(texts, c.fieldName, (uint32_t)c.metaFlags);
            if constexpr (kReading<V>)
            {
                // Leaves before the holder is touched, so missing or unreadable data keeps the
                // current array.
                if (!found)
                    return;
                const int32_t count = (int32_t)texts.size();
                // An array of equal length is refilled in place; otherwise a new one is made with
                // pointer-sized elements, since it stores references to strings.
                if (holder.array == nullptr || holder.count != count)
                {
                    holder.array = ScriptingArrayNew(c.transferClass, (int32_t)sizeof(void*), count);
                    holder.count = holder.array ? count : -1;
                }
                if (holder.array == nullptr)
                    return;
                for (int32_t i = 0; i < count; ++i)
                {
                    const core::string& t = texts[(size_t)i];
                    holder.array->SetReference(i, ScriptingObjectPtr(ScriptingStringNewWithLength(t.data(), t.size())));
                }
            }
        }
    }

    // ----- engine-object references ---------------------------------------

    std::string ReferenceTypeName(ScriptingClassPtr klass)
    {
        // Builds the type name stored in the tree: a class named Texture gives PPtr<$Texture>, and
        // a null class gives PPtr<$>.
        return "PPtr<$" + (klass ? klass->Name() : std::string()) + ">";
    }

    // Moves one reference between its managed wrapper and the stored form. The instance ID is the
    // link between both: it is taken from the wrapper on the way out and resolved to a managed
    // object of transferClass on the way in.
    template<class V>
    void EngineObjectSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        V& v = ManagedVisitor<V>(ctx);
        ScriptingObjectPtr* slot = FieldSlot(c, ctx);
        const int32_t current = slot ? GetInstanceIDFromScriptingWrapper(slot->Get()) : 0;
        if constexpr (kRemap<V>)
        {
            if (slot == nullptr)
                return;
            int32_t id = current;
            // Pushed meta flags must be popped under the same condition, or they would stay in
            // force for the fields that follow.
            if (c.metaFlags != 0)
                v.PushMetaFlags((uint32_t)c.metaFlags);
            v.RemapInstanceID(id, 0);
            if (c.metaFlags != 0)
                v.PopMetaFlags();
            // Stored also without write-back: the field is re-resolved from its id.
            *slot = ManagedObjectForInstanceID(id, c.transferClass, v.GetFlags(), c.fieldName);
        }
        else if constexpr (kWrite<V>)
        {
            // The binary stream has neither names nor type information, so the reference is
            // written bare. The binary read below must mirror this exactly.
            ObjectReference reference(current);
            reference.Transfer(v);
        }
        else if constexpr (kBuild<V>)
        {
            ObjectReference reference;
            v.BeginTransfer(c.fieldName, ReferenceTypeName(c.fieldClass).c_str(), nullptr, (uint32_t)c.metaFlags);
            reference.Transfer(v);
            v.EndTransfer();
        }
        else if constexpr (kRead<V>)
        {
            ObjectReference reference;
            // The reference is consumed even when there is no slot to store it in, because
            // skipping it would shift every later field.
            reference.Transfer(v);
            if (slot)
                *slot = ManagedObjectForInstanceID(reference.GetInstanceID(), c.transferClass, v.GetFlags(), c.fieldName);
        }
        else
        {
            ConversionFunction conversion = nullptr;
            // Any stored type is accepted, so a script field whose declared class has changed
            // still finds its reference. When the name is missing, nothing was begun and
            // EndTransfer must not be called.
            if (v.BeginTransfer(c.fieldName, "PPtr<$>", &conversion, kAcceptAnyType) == kNotFound)
                return;
            ObjectReference reference;
            reference.Transfer(v);
            v.EndTransfer();
            if (slot)
                *slot = ManagedObjectForInstanceID(reference.GetInstanceID(), c.transferClass, v.GetFlags(), c.fieldName);
        }
    }

    // The array form of EngineObjectSingle. References travel as a list of instance ID records,
    // and ObjectReferenceMarshal converts between these records and the managed array in the
    // holder.
    template<class V>
    void EngineObjectArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        V& v = ManagedVisitor<V>(ctx);
        ManagedArrayHolder& holder = *ctx.holder;
        dynamic_array<ManagedObjectReferenceRecord> records(kMemTempAlloc);
        if constexpr (kRemap<V>)
        {
            ObjectReferenceMarshal::ArrayFromManaged(records, holder);
            if (c.metaFlags != 0)
                v.PushMetaFlags((uint32_t)c.metaFlags);
            for (ManagedObjectReferenceRecord& r : records)
                v.RemapInstanceID(r.instanceID, 0);
            if (c.metaFlags != 0)
                v.PopMetaFlags();
            // Converts the remapped IDs back into managed objects for the holder. Whether the
            // holder then goes into the field is decided by ArrayFieldAdapter, which asks the
            // remap visitor for write-back.
            ObjectReferenceMarshal::ArrayToManaged(records, holder, c.transferClass, v.GetFlags(), c.fieldName);
        }
        else if constexpr (kWrite<V>)
        {
            ObjectReferenceMarshal::ArrayFromManaged(records, holder);
            int32_t count = (int32_t)records.size();
            v.GetCachedWriter().Write(count);
            for (const ManagedObjectReferenceRecord& r : records)
            {
                ObjectReference reference(r.instanceID);
                reference.Transfer(v);
            }
            // Written after the elements, and matched by the Align that closes the binary read of
            // the same array.
            v.Align();
        }
        else if constexpr (kBuild<V>)
        {
            // Here transferClass is the element class; EngineObjectSingle uses fieldClass, which
            // for an array field would name the array or list.
            const std::string typeName = ReferenceTypeName(c.transferClass);
            v.BeginTransfer(c.fieldName, "vector", nullptr, (uint32_t)c.metaFlags);
            v.BeginArrayTransfer("Array", "Array", 0);
            // One default reference stands for all elements, since a type tree describes the
            // element layout once, whatever the array's length.
            ObjectReference reference;
            v.BeginTransfer("data", typeName.c_str(), nullptr, 0);
            reference.Transfer(v);
            v.EndTransfer();
            v.EndArrayTransfer();
            v.EndTransfer();
        }
        else if constexpr (kRead<V>)
        {
            int32_t count = 0;
            v.GetCachedReader().Read(count);
            // The count comes from the stream and is checked before memory is made for it. A count
            // of 1000 stands for 12000 bytes of references.
            if (!v.AcceptElementCount(count, kReferenceStreamSize))
                return;
            records.resize_initialized((size_t)count);
            for (ManagedObjectReferenceRecord& r : records)
            {
                ObjectReference reference;
                reference.Transfer(v);
                r.instanceID = reference.GetInstanceID();
            }
            v.Align();
            ObjectReferenceMarshal::ArrayToManaged(records, holder, c.transferClass, v.GetFlags(), c.fieldName);
        }
        else
        {
            dynamic_array<ObjectReference> references(kMemTempAlloc);
            if (!v.Transfer(references, c.fieldName, (uint32_t)c.metaFlags))
                return;
            records.resize_initialized(references.size());
            for (size_t i = 0; i < references.size(); ++i)
                records[i].instanceID = references[i].GetInstanceID();
            ObjectReferenceMarshal::ArrayToManaged(records, holder, c.transferClass, v.GetFlags(), c.fieldName);
        }
    }

    // ----- nested classes and structs ------------------------------------

    template<class V>
    void NestedSingle(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        V& v = ManagedVisitor<V>(ctx);
        // Taken first: a null class field of an existing object is created and
        // stored under every visitor, also when the data lacks the field.
        ManagedObjectPart nested = GetOrCreateNestedValue(c, ctx);
        // Must happen before any return. The nested fields follow this command in the flat list,
        // and without moving the running cursor past them the interpreter would run them next
        // against the outer object.
        ManagedCommandCursor block = TakeSubCommandBlock(c, ctx);
        if constexpr (kBuild<V>)
        {
            v.BeginTransfer(c.fieldName, c.className, nullptr, (uint32_t)c.metaFlags);
            RunNestedCommands(block, &v, nested);
            v.EndTransfer();
        }
        else if constexpr (kTreeRead<V>)
        {
            ConversionFunction conversion = nullptr;
            // Returning here is fine for the command list because the block has already been
            // taken; the nested object then keeps its present values.
            if (v.BeginTransfer(c.fieldName, c.className, &conversion, kAcceptAnyType) == kNotFound)
                return;
            RunNestedCommands(block, &v, nested);
            v.EndTransfer();
        }
        else if constexpr (kRemap<V>)
        {
            // The flags of the field cover everything nested in it, so they stay pushed while the
            // sub-commands run.
            if (c.metaFlags != 0)
                v.PushMetaFlags((uint32_t)c.metaFlags);
            RunNestedCommands(block, &v, nested);
            if (c.metaFlags != 0)
                v.PopMetaFlags();
        }
        else
            RunNestedCommands(block, &v, nested);
    }

    // Least stream bytes one run of a block reads under the binary read:
    // what bounds a stored count of nested elements before their array is made.
    uint64_t MinimumBlockBytes(const ManagedFieldCommand* first, const ManagedFieldCommand* end)
    {
        // The sum must never exceed what an element really takes, or valid data would be refused;
        // being too low only weakens the bound. An int, a bool and a string give 4 + 1 + 4 = 9.
        uint64_t total = 0;
        for (const ManagedFieldCommand* c = first; c < end; ++c)
        {
            const ManagedFieldCommandData& d = c->data;
            // Nested classes are recognised by their binary read handler, so this works only on
            // lists built for BinaryReadVisitor. Callbacks take no stream bytes.
            if (d.callbackMethod != nullptr || c->handler == &NestedSingle<BinaryReadVisitor>)
                continue;   // a nested class reads nothing itself; its fields follow
            // Tested before the reference-type case: an array field is itself of a reference type
            // and would be counted as 12 bytes, although an empty one takes only 4.
            if (d.elementHandler != nullptr)
            {
                total += 4;  // a count; its elements may be none
                // Jumps over the element's commands, which run once per element and possibly not
                // at all. The loop's own increment then moves to the next field.
                c += std::max(d.subCommandCount, 0);
            }
            else if ((d.metaFlags & kFieldMetaFixedBuffer) || d.transferTypeCode == mrt::TypeCode::String)
                total += 4;
            else if (d.fieldClass != nullptr && d.fieldClass->IsReferenceType())
                total += 12;  // a reference or a composite value
            else
            {
                const int32_t size = ManagedValueSize(d.fieldClass);
                // Small values count as a single byte, leaving out the alignment padding that
                // follows them.
                total += size >= 4 ? (uint64_t)size : 1;
            }
        }
        return total;
    }

    // Runs the same block of commands once per element. NestedArrayIterator rewinds the block and
    // supplies the element's part, creating null class elements as it goes, so even a write can
    // fill gaps in the managed array.
    template<class V>
    void NestedArray(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        V& v = ManagedVisitor<V>(ctx);
        ManagedArrayHolder& holder = *ctx.holder;
        // Taken up front for the same reason as in NestedSingle: the early returns below must
        // leave the running cursor behind the element's commands.
        ManagedCommandCursor block = TakeSubCommandBlock(c, ctx);
        ScriptingClassPtr element = c.transferClass;
        NestedArrayIterator it(block, holder, element);
        it.Begin();
        if constexpr (kWrite<V>)
        {
            int32_t count = std::max(holder.count, 0);
            v.GetCachedWriter().Write(count);
            // SelectElement is evaluated as an argument, so the block has been rewound before
            // RunNestedCommands starts on it.
            for (int32_t i = 0; i < count; ++i)
                RunNestedCommands(block, &v, it.SelectElement(i));
        }
        else if constexpr (kBuild<V>)
        {
            const char* elementName = c.elementClassName ? c.elementClassName : "Generic Mono";
            v.BeginTransfer(c.fieldName, elementName, nullptr, (uint32_t)c.metaFlags);
            v.BeginArrayTransfer("Array", "Array", 0);
            v.BeginTransfer("data", elementName, nullptr, 0);
            // A part with no memory behind it: only the layout of one element is described, so no
            // array and no element needs to exist.
            ManagedObjectPart none;
            none.isObject = false;
            none.klass = element;
            RunNestedCommands(block, &v, none);
            v.EndTransfer();
            v.EndArrayTransfer();
            v.EndTransfer();
        }
        else if constexpr (kRead<V>)
        {
            int32_t count = 0;
            v.GetCachedReader().Read(count);
            // Elements without stored fields still count one byte, so a
            // damaged count cannot make a huge array.
            const uint64_t elementBytes = std::max<uint64_t>(1, MinimumBlockBytes(block.first, block.end));
            if (!v.AcceptElementCount(count, elementBytes))
                return;
            // An array whose length already matches is kept, so its existing class elements are
            // read into rather than replaced.
            ResizeManagedArrayHolder(holder, element, count);
            // Stops at the first visitor error, since going on would fill the remaining elements
            // from a stream that can no longer be relied on.
            for (int32_t i = 0; i < count && !v.HasError(); ++i)
                RunNestedCommands(block, &v, it.SelectElement(i));
        }
        else if constexpr (kTreeRead<V>)
        {
            const char* elementName = c.elementClassName ? c.elementClassName : "Generic Mono";
            ConversionFunction conversion = nullptr;
            if (v.BeginTransfer(c.fieldName, elementName, &conversion, kAcceptAnyType) == kNotFound)
                return;
            int32_t count = std::max(holder.count, 0);
            if (v.BeginArrayTransfer("Array", "Array", count))
            {
                if (v.AcceptElementCount(count, 1))
                {
                    ResizeManagedArrayHolder(holder, element, count);
                    for (int32_t i = 0; i < count && !v.HasError(); ++i)
                    {
                        // On a missing element only the loop ends. EndTransfer is skipped for the
                        // element that was never begun, while the calls after the loop still close
                        // the array and the field.
                        if (v.BeginTransfer("data", elementName, &conversion, kAcceptAnyType) == kNotFound)
                            break;
                        RunNestedCommands(block, &v, it.SelectElement(i));
                        v.EndTransfer();
                    }
                }
                v.EndArrayTransfer();
            }
            v.EndTransfer();
        }
        else
        {
            if (c.metaFlags != 0)
                v.PushMetaFlags((uint32_t)c.metaFlags);
            // Bounded by both the holder's count and the array's real length, and zero without an
            // array, so no element outside the array is selected.
            const int32_t count = holder.array ? std::min(std::max(holder.count, 0), holder.array->Length()) : 0;
            for (int32_t i = 0; i < count; ++i)
                RunNestedCommands(block, &v, it.SelectElement(i));
            if (c.metaFlags != 0)
                v.PopMetaFlags();
        }
    }

    // ----- array fields and callbacks --------------------------------------

    template<class V>
    void ArrayFieldAdapter(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        // Writers and the remap see a missing array as empty and leave the field.
        bool writeBack = kReading<V>;
        // The remap always works on the holder, but the field receives it only when the visitor is
        // writing back.
        if constexpr (kRemap<V>)
            writeBack = ManagedVisitor<V>(ctx).IsWriteBack();
        RunManagedArrayField(c, ctx, kWrite<V> || kRemap<V>, writeBack);
    }

    // Decides by visitor whether a callback command runs. Its place in the list relative to the
    // field commands sets when it happens; this handler only says yes or no.
    template<class V>
    void SerializationCallback(const ManagedFieldCommandData& c, ManagedTransferContext& ctx)
    {
        V& v = ManagedVisitor<V>(ctx);
        const bool callbacksOff = (v.GetFlags() & kDontRunSerializationCallbacks) != 0;
        // Stays false for the type-tree build, which only describes the layout and must not run
        // script code.
        bool run = false;
        if constexpr (kReading<V>)
            run = c.afterDeserialize && !callbacksOff;
        else if constexpr (kWrite<V>)
            run = c.beforeSerialize && !callbacksOff;
        else if constexpr (kRemap<V>)
            run = c.afterDeserialize ? v.IsWriteBack() : (c.beforeSerialize && !callbacksOff);
        if (run)
            InvokeSerializationCallback(c, ctx.object);
    }

    // Instantiates every handler for one visitor type. Value initialisation leaves unset entries
    // null, among them Byte, UInt16, RectOffset and GUIStyle; the first two take the Boolean and
    // Char handlers later, in FillManagedHandlerTable.
    template<class V>
    ManagedHandlerFamily MakeFamily(uint8_t kind)
    {
        ManagedHandlerFamily f{};
        // The pointer argument is always null and serves only to name the native type, which the
        // lambda strips back out of it.
        auto plain = [&f](int index, auto* tag) {
            typedef std::remove_pointer_t<decltype(tag)> Native;
            f.records[index] = ManagedHandlerFamily::Record{&PlainSingle<V, Native>, &PlainArray<V, Native>, &PlainFixedBuffer<V, Native>};
        };
        plain(kManagedRecordInt32, (int32_t*)nullptr);
        // Booleans travel as bytes, so NormalizeTruthValue can see and correct values that a C++
        // bool could not legally hold.
        plain(kManagedRecordBoolean, (uint8_t*)nullptr);
        plain(kManagedRecordSingle, (float*)nullptr);
        plain(kManagedRecordVector3, (Vector3f*)nullptr);
        plain(kManagedRecordVector3Int, (int3_storage*)nullptr);
        plain(kManagedRecordVector2, (Vector2f*)nullptr);
        plain(kManagedRecordVector2Int, (int2_storage*)nullptr);
        plain(kManagedRecordQuaternion, (Quaternionf*)nullptr);
        plain(kManagedRecordColor, (ColorRGBAf*)nullptr);
        plain(kManagedRecordBounds, (AABB*)nullptr);
        plain(kManagedRecordBoundsInt, (BoundsInt*)nullptr);
        plain(kManagedRecordInt16, (int16_t*)nullptr);
        plain(kManagedRecordInt64, (int64_t*)nullptr);
        plain(kManagedRecordChar, (uint16_t*)nullptr);
        plain(kManagedRecordVector4, (Vector4f*)nullptr);
        plain(kManagedRecordRect, (Rectf*)nullptr);
        plain(kManagedRecordRectInt, (RectInt*)nullptr);
        plain(kManagedRecordMatrix4x4, (Matrix4x4f*)nullptr);
        plain(kManagedRecordColor32, (ColorRGBA32*)nullptr);
        plain(kManagedRecordLayerMask, (BitField*)nullptr);
        plain(kManagedRecordPropertyName, (PropertyName*)nullptr);
        plain(kManagedRecordSByte, (int8_t*)nullptr);
        plain(kManagedRecordUInt32, (uint32_t*)nullptr);
        plain(kManagedRecordUInt64, (uint64_t*)nullptr);
        plain(kManagedRecordDouble, (double*)nullptr);
        // Strings, like the curve and gradient records below, are managed references and cannot be
        // elements of a fixed buffer, hence the null third handler.
        f.records[kManagedRecordString] = ManagedHandlerFamily::Record{&StringSingle<V>, &StringArray<V>, nullptr};
        f.records[kManagedRecordAnimationCurve] =
            ManagedHandlerFamily::Record{&CompositeSingle<V, AnimationCurve>, &CompositeArray<V, AnimationCurve>, nullptr};
        f.records[kManagedRecordGradient] = ManagedHandlerFamily::Record{&CompositeSingle<V, Gradient>, &CompositeArray<V, Gradient>, nullptr};
        f.serializationCallback = &SerializationCallback<V>;
        f.arrayFieldAdapter = &ArrayFieldAdapter<V>;
        f.nestedSingle = &NestedSingle<V>;
        f.nestedArray = &NestedArray<V>;
        f.engineObjectSingle = &EngineObjectSingle<V>;
        f.engineObjectArray = &EngineObjectArray<V>;
        // Comes last, so the entries a module sets are not overwritten by the ones above.
        FillManagedModuleRecords(kind, f);
        return f;
    }
}

// In all five functions the kind must belong to the visitor type beside it. The module's fill sees
// only the kind, and a mismatch would give it handlers that cast the context's visitor pointer to
// the wrong class.
void RegisterBinaryReadManagedHandlers(ManagedHandlerTable& table) { FillManagedHandlerTable(table, ManagedHandlerFamiliesFile::MakeFamily<BinaryReadVisitor>(kManagedVisitorBinaryRead)); }
void RegisterBinaryWriteManagedHandlers(ManagedHandlerTable& table) { FillManagedHandlerTable(table, ManagedHandlerFamiliesFile::MakeFamily<BinaryWriteVisitor>(kManagedVisitorBinaryWrite)); }
void RegisterTypeTreeBuildManagedHandlers(ManagedHandlerTable& table) { FillManagedHandlerTable(table, ManagedHandlerFamiliesFile::MakeFamily<TypeTreeBuildVisitor>(kManagedVisitorTypeTreeBuild)); }
// In this family the plain and string handlers return at once; references, nested values and
// callbacks do the work.
void RegisterRemapManagedHandlers(ManagedHandlerTable& table) { FillManagedHandlerTable(table, ManagedHandlerFamiliesFile::MakeFamily<PPtrRemapVisitor>(kManagedVisitorRemap)); }
void RegisterTypeTreeReadManagedHandlers(ManagedHandlerTable& table) { FillManagedHandlerTable(table, ManagedHandlerFamiliesFile::MakeFamily<TypeTreeReadVisitor>(kManagedVisitorTypeTreeRead)); }
