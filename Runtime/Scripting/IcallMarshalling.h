#pragma once

// What the module bindings share beyond the receiver convention: the older
// groups' receiver unwrap, structure arrays handed out new or filled in
// place, and the wrapper of a tracked native record.

#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/DynamicArray.h"

// The native object behind the managed reference at `self`; a null reference
// or a destroyed object raises NullReferenceException with an empty message.
// Never returns null.
template<class T>
T* UnwrapSelfOrRaise(mrt::Object* const* self)
{
    return ScriptingBindingSelf<T>(self ? *self : nullptr);
}
template<class T>
T* UnwrapSelfOrRaise(const ScriptingObjectPtr* self)
{
    return ScriptingBindingSelf<T>(self ? self->Get() : nullptr);
}

// A new managed array of `count` structures copied from `data`; the element
// class is looked up on every call. A missing class raises ArgumentException
// "Cannot unmarshal. No scripting class type for element!"; no data gives an
// empty array.
ScriptingArrayPtr MarshalNewStructArray(const char* assembly, const char* ns, const char* className, const void* data, int32_t count,
                                        int32_t elementSize);

// A structure array that native code fills in place: the native array aliases
// the managed elements (no copy, buffer not owned). Finish() runs when the
// binding returns: it copies back what native code moved elsewhere, then
// releases, and raises only after both when the element class is missing.
class IcallArrayMarshaller
{
public:
    IcallArrayMarshaller(mrt::ArrayBase* managed, const char* assembly, const char* ns, const char* className, int32_t elementSize);
    IcallArrayMarshaller(const IcallArrayMarshaller&) = delete;
    IcallArrayMarshaller& operator=(const IcallArrayMarshaller&) = delete;
    // Releases without copying back when Finish() was not reached (a raise).
    ~IcallArrayMarshaller();

    // Created on first use; a null or empty managed array gives an empty one.
    dynamic_array<uint8_t>& GetNativeArray();
    // The number of elements and their start, as native code sees them.
    size_t GetElementCount();
    void Finish();

private:
    typedef void (*Action)(IcallArrayMarshaller& self);
    static void CopyBack(IcallArrayMarshaller& self);
    static void Release(IcallArrayMarshaller& self);

    dynamic_array<uint8_t>* m_Native;
    mrt::ArrayBase* m_Managed;
    Action m_CopyBack;
    Action m_Release;
    const char* m_Assembly;
    const char* m_Namespace;
    const char* m_ClassName;
    int32_t m_ElementSize;
    bool m_ClassMissing;
};

// A native record that keeps the handle of its managed wrapper (an animation state).
struct TrackedReferenceRecord
{
    ScriptingGCHandle monoReference;
};

// The live wrapper of the record; a dead one is released and a new object of
// `klass` is made, held strongly, with its first field set to the record.
// Null record: null.
ScriptingObjectPtr ScriptingWrapperForTrackedReference(TrackedReferenceRecord* record, ScriptingClassPtr klass);
