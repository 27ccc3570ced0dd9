/*
 * Builds the record of one managed call and runs it. The Add methods append arguments through
 * BeginAdd, which guards the capacity; Invoke picks the target, calls the runtime and routes an
 * exception to the slot and the log, and the typed variants unbox what Invoke returns. The kind
 * stored beside an argument decides whether its slot holds a plain value, a counted reference or
 * nothing, and releasing, trimming and copying go by that kind. Going over the capacity is
 * remembered in the argument count, so the refusal comes at Invoke, not at the Add that
 * overflowed.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>
#include <new>

#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

// Tells which slots contain a live ScriptingObjectPtr. A new kind added through AddReference must
// be listed here, or its reference is never released and a copy would duplicate the raw bits
// without counting them.
static bool IsReferenceKind(int32_t kind)
{
    return kind == ScriptingInvocation::kArgString || kind == ScriptingInvocation::kArgObject ||
           kind == ScriptingInvocation::kArgArray;
}

// A reference argument's slot holds the counted reference that keeps it alive
// for the call (strings made from C text have no other owner).
static ScriptingObjectPtr& ReferenceSlot(uint64_t& slot)
{
    // The slot is declared as an integer but a reference was constructed in it by placement new,
    // so launder is needed to reach that object legally. Valid only for an index below
    // argumentCount whose kind is a reference kind.
    return *std::launder(reinterpret_cast<ScriptingObjectPtr*>(&slot));
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr m)
{
    // The members have no initializers, so the count holds garbage until this runs; the destructor
    // would otherwise release slots that were never filled.
    Clear();
    method = m;
}

ScriptingInvocation::ScriptingInvocation(const ScriptingObjectPtr& o, ScriptingMethodPtr m)
{
    Clear();
    object = o;
    method = m;
}

ScriptingInvocation::ScriptingInvocation(const ScriptingObjectPtr& o, const char* methodName)
{
    Clear();
    object = o;
    // A null object leaves the method null as well, because there is no class to search;
    // InvokeIfFound and InvokeChecked then call nothing.
    method = o ? ScriptingFindMethodByName(o->GetClass(), methodName, -1) : nullptr;
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    Clear();
    method = ScriptingFindMethodByName(klass, methodName, -1);
}

ScriptingInvocation::ScriptingInvocation(const ScriptingInvocation& other)
{
    // CopyArguments starts by releasing what the destination holds, so the count must already be
    // zero here.
    Clear();
    method = other.method;
    object = other.object;
    valueTarget = other.valueTarget;
    objectInstanceIDContextForException = other.objectInstanceIDContextForException;
    logException = other.logException;
    CopyArguments(*this, other);
}

ScriptingInvocation& ScriptingInvocation::operator=(const ScriptingInvocation& other)
{
    if (this != &other)
    {
        method = other.method;
        object = other.object;
        valueTarget = other.valueTarget;
        objectInstanceIDContextForException = other.objectInstanceIDContextForException;
        logException = other.logException;
        // Releases this record's old arguments before taking the new ones. The kinds, values and
        // pointers are not assigned member by member, since value pointers must lead to this
        // record's own slots.
        CopyArguments(*this, other);
    }
    return *this;
}

ScriptingInvocation::~ScriptingInvocation()
{
    ReleaseReferences();
}

void ScriptingInvocation::Clear()
{
    // Only the constructors clear: the record holds no reference yet.
    argumentCount = 0;
    // The values and kinds stay unset; they are read only below argumentCount, and the Add methods
    // write what their kind needs before raising it.
    for (int i = 0; i < kMaxArguments; ++i)
        arguments[i] = nullptr;
    method = nullptr;
    object = nullptr;
    valueTarget = nullptr;
    objectInstanceIDContextForException = 0;
    logException = true;
}

// Empties the argument list but keeps the method, object, value target and logging choice, so the
// record can be filled again for the same call.
void ScriptingInvocation::Init()
{
    ReleaseReferences();
    for (int i = 0; i < kMaxArguments; ++i)
        arguments[i] = nullptr;
    argumentCount = 0;
}

void ScriptingInvocation::ReleaseReferences()
{
    // A refused record counts 13 while only 12 slots exist, so the count is clamped before it is
    // used as a bound.
    const int count = argumentCount < kMaxArguments ? argumentCount : kMaxArguments;
    for (int i = 0; i < count; ++i)
        if (IsReferenceKind(argumentKinds[i]))
            ReferenceSlot(values[i]).~ScriptingObjectPtr();
    // With the count at zero a second release, such as the destructor's after Init, finds nothing
    // to destroy.
    argumentCount = 0;
}

bool ScriptingInvocation::IsRefused() const
{
    return argumentCount > kMaxArguments;
}

bool ScriptingInvocation::BeginAdd()
{
    if (argumentCount < kMaxArguments)
        return true;
    // Only the first surplus argument gets here: it moves the count from 12 to 13, and later ones
    // skip this branch, so the error is reported once per filling.
    if (argumentCount == kMaxArguments)
    {
        AssertMsg(false, "ScriptingInvocation holds at most 12 arguments");
        ErrorString(FormatString("A managed call to %s was given more than %d arguments; the call is refused",
                                 method ? method->Name().c_str() : "(null)", kMaxArguments));
        // The argument arrays keep their 12 entries; the count marks the record refused.
        argumentCount = kMaxArguments + 1;
    }
    return false;
}

void ScriptingInvocation::AddValue(ArgumentKind kind, const void* value, size_t size)
{
    if (!BeginAdd())
        return;
    // The copy may cover fewer than 8 bytes, as for a boolean's single byte. Zeroing first gives
    // the rest of the slot a defined value, which CopyArguments later reads as a whole.
    values[argumentCount] = 0;
    std::memcpy(&values[argumentCount], value, size);
    // The runtime gets the address of the slot, so the record must stay where it is until the call
    // is over; a bytewise copy would still point into the old one.
    arguments[argumentCount] = &values[argumentCount];
    argumentKinds[argumentCount] = kind;
    ++argumentCount;
}

void ScriptingInvocation::AddReference(ArgumentKind kind, mrt::Object* reference)
{
    if (!BeginAdd())
        return;
    ::new (&values[argumentCount]) ScriptingObjectPtr(reference);
    // The runtime receives the object pointer itself, not the slot's address. The slot only holds
    // the count that keeps the object alive, and a null reference is stored the same way.
    arguments[argumentCount] = reference;
    argumentKinds[argumentCount] = kind;
    ++argumentCount;
}

void ScriptingInvocation::AddOutArgumentSlot(void* slot)
{
    if (!BeginAdd())
        return;
    // The value slot stays unused because the caller owns the storage. It must outlive the call,
    // and a copied record writes to the same place.
    arguments[argumentCount] = slot;
    argumentKinds[argumentCount] = kArgOut;
    ++argumentCount;
}

void ScriptingInvocation::AddBoolean(bool value)
{
    uint8_t b = value ? 1 : 0;
    AddValue(kArgBoolean, &b, 1);
}
void ScriptingInvocation::AddInt(int32_t value) { AddValue(kArgInt, &value, sizeof value); }
void ScriptingInvocation::AddFloat(float value) { AddValue(kArgFloat, &value, sizeof value); }
void ScriptingInvocation::AddEnum(int32_t value) { AddValue(kArgEnum, &value, sizeof value); }
void ScriptingInvocation::AddInt64(int64_t value) { AddValue(kArgInt64, &value, sizeof value); }
void ScriptingInvocation::AddIntPtr(void* value) { AddValue(kArgIntPtr, &value, sizeof value); }
void ScriptingInvocation::AddUInt64(uint64_t value) { AddValue(kArgUInt64, &value, sizeof value); }

void ScriptingInvocation::AddString(const char* utf8)
{
    // Checked before the string is made, so a surplus argument creates no managed string. BeginAdd
    // is still called for its effect: it reports the overflow and marks the record refused.
    if (argumentCount >= kMaxArguments)
    {
        BeginAdd();
        return;
    }
    // This local keeps the new string alive until AddReference has taken its own reference.
    ScriptingStringPtr s = ScriptingStringNew(utf8);
    AddReference(kArgString, s.Get());
}
void ScriptingInvocation::AddString(const ScriptingStringPtr& value) { AddReference(kArgString, value.Get()); }
void ScriptingInvocation::AddObject(const ScriptingObjectPtr& value) { AddReference(kArgObject, value.Get()); }
void ScriptingInvocation::AddArray(const ScriptingArrayPtr& value) { AddReference(kArgArray, value.Get()); }

void ScriptingInvocation::AddStruct(void* valueData)
{
    if (!BeginAdd())
        return;
    // Only the pointer is kept, so the struct must stay valid and unmoved until the call; changes
    // made to it before then are seen by the method.
    arguments[argumentCount] = valueData;
    argumentKinds[argumentCount] = kArgStruct;
    ++argumentCount;
}

ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, void* target, ScriptingInvocation& invocation,
                                         ScriptingExceptionPtr* exception)
{
    // The runtime checks the count against the method: a record with too few
    // arguments raises into the slot instead of reading past them.
    return mrt::Invoke(method, target, invocation.arguments, invocation.argumentCount, exception);
}

ScriptingObjectPtr ScriptingInvokeStaticWithoutArguments(ScriptingMethodPtr method, ScriptingExceptionPtr* exception, bool logException)
{
    ScriptingExceptionPtr local;
    // There is always a slot to test afterwards, even when the caller passes none; the local one
    // then owns the exception until it has been logged.
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    *slot = nullptr;
    // No argument pointers: the runtime refuses a method that takes any
    // before it would read them.
    ScriptingObjectPtr result = mrt::Invoke(method, nullptr, nullptr, 0, slot);
    if (*slot)
    {
        if (logException)
            LogScriptingException(*slot, 0, nullptr);
        return nullptr;
    }
    return result;
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local;
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    *slot = nullptr;
    // Checked after the slot is cleared, so a refused call returns null with no exception set.
    // Passing the count of 13 on would let the runtime read past the 12 argument pointers.
    if (IsRefused())
    {
        ErrorString("Failed to call function because it was given more than 12 arguments");
        return nullptr;
    }
    // A managed object takes precedence; valueTarget counts only when there is none, and with
    // neither the target is null, as for a static call.
    void* target = object.Get();
    if (target == nullptr && valueTarget != nullptr)
    {
        const bool valueType = method && method->DeclaringType() && method->DeclaringType()->IsValueType();
        // A value type's method gets a pointer set back by one object header, so the raw data lies
        // where a boxed value's fields would. If the header took 16 bytes, data at 0x1010 would
        // give the target 0x1000. For other types the pointer goes through unchanged.
        target = valueType ? static_cast<char*>(valueTarget) - sizeof(mrt::Object) : valueTarget;
    }
    ScriptingObjectPtr result = ScriptingInvokeMethod(method, target, *this, slot);
    if (*slot)
    {
        // Switching logging off silences only the report; the exception still reaches the caller's
        // slot and the result is still null.
        if (logException)
            LogScriptingException(*slot, objectInstanceIDContextForException, nullptr);
        return nullptr;
    }
    return result;
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local;
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    ScriptingObjectPtr result = Invoke(slot);
    // An exception, a void method and a result that is not a value type all read as false, so a
    // caller that must tell them apart needs its own slot.
    if (*slot || !result || !result->GetClass()->IsValueType())
        return false;
    return *static_cast<const uint8_t*>(mrt::UnboxAddress(result.Get())) != 0;
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local;
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    ScriptingObjectPtr result = Invoke(slot);
    // The size test keeps the four-byte copy inside the boxed value: a method returning a one-byte
    // type yields 0, whatever its value. A larger value type gives its first four bytes.
    if (*slot || !result || !result->GetClass()->IsValueType() || result->GetClass()->ValueSize() < 4)
        return 0;
    int32_t value;
    std::memcpy(&value, mrt::UnboxAddress(result.Get()), sizeof value);
    return value;
}

ScriptingStringPtr ScriptingInvocation::InvokeString(ScriptingExceptionPtr* exception)
{
    // The slot can be passed on even when null, since Invoke supplies a local one.
    return mrt::As<mrt::String>(Invoke(exception));
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }
    // A mismatch is silent, and both early returns leave the caller's slot as it was, because only
    // Invoke clears it. A refused record, counting 13, fails here for any method with up to 12
    // parameters.
    if (argumentCount != method->ParameterCount())
        return nullptr;
    ScriptingExceptionPtr local;
    return Invoke(exception ? exception : &local);
}

void ScriptingInvocation::AdjustArgumentCount()
{
    // A refused record must keep its count: trimming from 13 would index entry 12, past the
    // arrays, and could make the call look acceptable again.
    if (method == nullptr || IsRefused())
        return;
    const int32_t wanted = method->ParameterCount();
    // Works from the end: with 3 arguments and 1 parameter, entry 2 goes first, then entry 1. Too
    // few arguments are left as they are, not padded.
    while (argumentCount > wanted)
    {
        --argumentCount;
        if (IsReferenceKind(argumentKinds[argumentCount]))
            ReferenceSlot(values[argumentCount]).~ScriptingObjectPtr();
        arguments[argumentCount] = nullptr;
    }
}

void ScriptingInvocation::CopyArguments(ScriptingInvocation& destination, const ScriptingInvocation& source)
{
    if (&destination == &source)
        return;
    destination.Init();
    const int32_t count = source.argumentCount < kMaxArguments ? source.argumentCount : kMaxArguments;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t kind = source.argumentKinds[i];
        destination.argumentKinds[i] = kind;
        if (IsReferenceKind(kind))
        {
            ::new (&destination.values[i]) ScriptingObjectPtr(static_cast<mrt::Object*>(source.arguments[i]));
            // The pointer can be shared because the reference constructed in the destination's
            // slot counts for itself; the copy stays valid after the source is gone.
            destination.arguments[i] = source.arguments[i];
        }
        else if (kind == kArgStruct || kind == kArgOut)
            destination.arguments[i] = source.arguments[i];
        else
        {
            if (kind == kArgBoolean)
                destination.values[i] = (source.values[i] & 0xFF) == 1 ? 1 : 0;
            else
                destination.values[i] = source.values[i];
            // Points into the destination, not the source, whose slots may be gone by the time the
            // copy is invoked.
            destination.arguments[i] = &destination.values[i];
        }
        // Raised entry by entry, so the count covers exactly the slots already constructed.
        destination.argumentCount = i + 1;
    }
    // The refusal is copied too; otherwise the copy would run with the first 12 arguments only.
    if (source.IsRefused())
        destination.argumentCount = source.argumentCount;
}
