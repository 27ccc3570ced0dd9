/*
 * Hands native results to managed code as wrappers or new arrays, and lets native code fill a
 * managed structure array in place. The marshaller works lazily: the first request for its native
 * array builds a view over the managed elements and sets two function pointers, one for copying
 * back and one for releasing. Finish() runs both and then reports a missing element class, while
 * the destructor runs just the release.
 */
#include "Runtime/Scripting/IcallMarshalling.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// Declared with the receiver convention in ScriptingBindings.h.
ScriptingObjectPtr ScriptingBindingObjectResult(Object* object)
{
    return object ? ScriptingWrapperForObject(object) : ScriptingObjectPtr();
}

namespace
{
    [[noreturn]] void RaiseNoElementClass()
    {
        RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    }
}

ScriptingArrayPtr MarshalNewStructArray(const char* assembly, const char* ns, const char* className, const void* data, int32_t count,
                                        int32_t elementSize)
{
    ScriptingClassPtr klass = FindScriptingClassOrReport(assembly, ns, className);
    if (klass == nullptr)
        RaiseNoElementClass();
    // Null data or a negative count becomes length 0, so the allocation gets no negative length
    // and the copy below is skipped.
    const int32_t length = data != nullptr && count > 0 ? count : 0;
    ScriptingArrayPtr array = ScriptingArrayNew(klass, elementSize, length);
    // Both factors are widened before multiplying, so a large array does not overflow 32 bits.
    if (array && length > 0)
        std::memcpy(ScriptingArrayElementPtr(array.Get(), 0, elementSize), data, static_cast<size_t>(length) * static_cast<size_t>(elementSize));
    return array;
}

IcallArrayMarshaller::IcallArrayMarshaller(mrt::ArrayBase* managed, const char* assembly, const char* ns, const char* className,
                                           int32_t elementSize)
    : m_Native(nullptr), m_Managed(managed), m_CopyBack(nullptr), m_Release(nullptr), m_Assembly(assembly), m_Namespace(ns),
      m_ClassName(className), m_ElementSize(elementSize), m_ClassMissing(false)
{
}

IcallArrayMarshaller::~IcallArrayMarshaller()
{
    // Finish() leaves this pointer null, so a finished marshaller is not released twice.
    if (m_Release)
        m_Release(*this);
}

dynamic_array<uint8_t>& IcallArrayMarshaller::GetNativeArray()
{
    if (m_Native == nullptr)
    {
        // Built by placement new in temporary memory, so Release has to run the destructor and
        // free the block under the same label.
        void* memory = AllocateWithLabel(sizeof(dynamic_array<uint8_t>), kMemTempAlloc, alignof(dynamic_array<uint8_t>));
        m_Native = new (memory) dynamic_array<uint8_t>(kMemTempAlloc);
        const int32_t length = ScriptingArrayLength(m_Managed);
        if (length > 0)
        {
            // The managed storage itself; the capacity's low bit marks it as not owned.
            const size_t bytes = static_cast<size_t>(length) * static_cast<size_t>(m_ElementSize);
            // Size and capacity count bytes, not elements: 4 elements of 12 bytes give 48.
            m_Native->assign_external(static_cast<uint8_t*>(ScriptingArrayElementPtr(m_Managed, 0, m_ElementSize)), bytes, bytes);
        }
        // Set only here, so a binding that never asks for the array gets no copy, no release and
        // no class check from Finish().
        m_CopyBack = &IcallArrayMarshaller::CopyBack;
        m_Release = &IcallArrayMarshaller::Release;
    }
    return *m_Native;
}

size_t IcallArrayMarshaller::GetElementCount()
{
    // Whole elements only: 50 bytes at 12 bytes each count as 4.
    return m_ElementSize > 0 ? GetNativeArray().size() / static_cast<size_t>(m_ElementSize) : 0;
}

void IcallArrayMarshaller::CopyBack(IcallArrayMarshaller& self)
{
    if (FindScriptingClassOrReport(self.m_Assembly, self.m_Namespace, self.m_ClassName) == nullptr)
    {
        // Recorded rather than raised, so that Finish() can release the native array first.
        self.m_ClassMissing = true;
        return;
    }
    dynamic_array<uint8_t>& native = *self.m_Native;
    const int32_t length = ScriptingArrayLength(self.m_Managed);
    if (native.empty() || length <= 0)
        return;
    uint8_t* managedData = static_cast<uint8_t*>(ScriptingArrayElementPtr(self.m_Managed, 0, self.m_ElementSize));
    // The same address means native writes already landed in the managed elements.
    if (native.data() == managedData)
        return;
    // Never more than the managed array holds.
    const size_t bytes = std::min(native.size(), static_cast<size_t>(length) * static_cast<size_t>(self.m_ElementSize));
    std::memcpy(managedData, native.data(), bytes);
}

void IcallArrayMarshaller::Release(IcallArrayMarshaller& self)
{
    self.m_Release = nullptr;
    self.m_CopyBack = nullptr;
    if (self.m_Native != nullptr)
    {
        self.m_Native->~dynamic_array<uint8_t>();
        FreeWithLabel(self.m_Native, kMemTempAlloc);
        self.m_Native = nullptr;
    }
}

void IcallArrayMarshaller::Finish()
{
    // Copying comes first because the release destroys the array it reads from.
    if (m_CopyBack)
        m_CopyBack(*this);
    if (m_Release)
        m_Release(*this);
    if (m_ClassMissing)
        RaiseNoElementClass();
}

ScriptingObjectPtr ScriptingWrapperForTrackedReference(TrackedReferenceRecord* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    return GetOrCreateRecordWrapper(record->monoReference, record, klass);
}
