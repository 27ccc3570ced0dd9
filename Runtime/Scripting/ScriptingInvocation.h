#pragma once

// The record of one managed call, built on the caller's stack and used once.
// Value arguments live in the record's own slots and the runtime receives
// their addresses; references are passed as themselves. Nothing here
// allocates on the heap.
//
// Exception policy: a caller that passes its own exception slot clears
// logException and handles the exception itself; otherwise it leaves
// logging on and an escaping exception is logged once.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingInvocation
{
public:
    static constexpr int kMaxArguments = 12;

    enum ArgumentKind : int32_t
    {
        kArgBoolean = 0,
        kArgInt = 1,
        kArgFloat = 2,
        kArgUnused = 3,
        kArgString = 4,
        kArgObject = 5,
        kArgStruct = 6,
        kArgArray = 7,
        kArgEnum = 8,
        kArgInt64 = 9,
        kArgIntPtr = 10,
        kArgUInt64 = 11,
        kArgOut = 12,
    };

    // A static call.
    explicit ScriptingInvocation(ScriptingMethodPtr method);
    ScriptingInvocation(const ScriptingObjectPtr& object, ScriptingMethodPtr method);
    // The first method of that name (any parameter count) in the object's
    // class or its parents.
    ScriptingInvocation(const ScriptingObjectPtr& object, const char* methodName);
    // The same search in a class, for a static call.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    ScriptingInvocation(const ScriptingInvocation& other);
    ScriptingInvocation& operator=(const ScriptingInvocation& other);
    ~ScriptingInvocation();

    void Init();

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddString(const ScriptingStringPtr& value);
    void AddObject(const ScriptingObjectPtr& value);
    void AddStruct(void* valueData);
    void AddArray(const ScriptingArrayPtr& value);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* value);
    void AddUInt64(uint64_t value);
    // A caller-owned reference slot that the method fills (an out parameter).
    template<class T> void AddOutArgument(mrt::Ref<T>* slot)
    {
        static_assert(sizeof(mrt::Ref<T>) == sizeof(void*));
        AddOutArgumentSlot(slot);
    }

    // The result, boxed for values, null for void or after an exception. The
    // exception slot is cleared first and holds the exception after one.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // For module class tables, whose missing methods were reported when the
    // table was filled: calls nothing without a method; the exception goes
    // to the caller's slot, or nowhere without one.
    void InvokeIfFound(ScriptingExceptionPtr* exception)
    {
        if (method == nullptr)
            return;
        ScriptingExceptionPtr local;
        Invoke(exception != nullptr ? exception : &local);
    }
    bool InvokeBool(ScriptingExceptionPtr* exception);
    int32_t InvokeInt(ScriptingExceptionPtr* exception);
    ScriptingStringPtr InvokeString(ScriptingExceptionPtr* exception);
    // Calls nothing and returns null when the method is null or the argument
    // count differs from its parameter count; a null slot means a local one.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception);
    // Drops the arguments past the method's parameter count.
    void AdjustArgumentCount();

    static void CopyArguments(ScriptingInvocation& destination, const ScriptingInvocation& source);

    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t argumentKinds[kMaxArguments];
    // Past kMaxArguments when a caller tried to add too many: the call is refused.
    int32_t argumentCount;
    ScriptingMethodPtr method;
    ScriptingObjectPtr object;
    void* valueTarget;
    int32_t objectInstanceIDContextForException;
    bool logException;

private:
    void Clear();
    bool BeginAdd();
    void AddReference(ArgumentKind kind, mrt::Object* reference);
    void AddValue(ArgumentKind kind, const void* value, size_t size);
    void AddOutArgumentSlot(void* slot);
    void ReleaseReferences();
    bool IsRefused() const;
};

// The runtime invoke with the record's argument pointers.
ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, void* target, ScriptingInvocation& invocation,
                                         ScriptingExceptionPtr* exception);

// A static method called without arguments, as a record without arguments
// calls it (the slot, or a local one, cleared first; an exception logged when
// asked), without building the record: for the calls of every frame.
ScriptingObjectPtr ScriptingInvokeStaticWithoutArguments(ScriptingMethodPtr method, ScriptingExceptionPtr* exception, bool logException);
