/*
 * Converts between instance ids and managed wrappers, singly or for whole arrays, and makes new
 * wrappers with their constructor run. Reading an array turns its wrappers into records that carry
 * ids; writing goes the other way, passing each id through a resolver, by default
 * ManagedObjectForInstanceID, which checks the class.
 */
#include "Runtime/Mono/Serialization/ManagedMarshal.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

ScriptingObjectPtr CreateConstructedManagedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    RunScriptingConstructor(object.Get());
    return object;
}

ScriptingObjectPtr ManagedObjectForInstanceID(int32_t instanceID, ScriptingClassPtr klass, uint32_t transferFlags,
                                              const char* fieldName)
{
    if (instanceID == 0)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForInstanceIDWithFlags(instanceID, transferFlags);
    // The null test on wrapper must come first, since the class test dereferences it. A null klass
    // means an untyped request and accepts whatever wrapper was found.
    if (wrapper == nullptr || klass == nullptr || wrapper->GetClass()->IsSubclassOf(klass))
        return wrapper;
    // A typed field must never hold an object of another class.
    WarningString(FormatString("The object referenced by field '%s' is a '%s', not a '%s': the field is set to null",
                               fieldName ? fieldName : "", wrapper->GetClass()->Name().c_str(), klass->Name().c_str()));
    return nullptr;
}

void ObjectReferenceMarshal::ArrayFromManaged(dynamic_array<ManagedObjectReferenceRecord>& out, const ManagedArrayHolder& holder)
{
    // A missing array or a negative count reads as empty, so a count of -1 resizes out to 0
    // instead of becoming a huge size_t.
    const int32_t count = holder.array ? (holder.count < 0 ? 0 : holder.count) : 0;
    out.resize_initialized((size_t)count);
    for (int32_t i = 0; i < count; ++i)
        out[(size_t)i].instanceID = GetInstanceIDFromScriptingWrapper(holder.array->GetReference(i).Get());
}

void ObjectReferenceMarshal::ArrayToManaged(const dynamic_array<ManagedObjectReferenceRecord>& records, ManagedArrayHolder& holder,
                                            ScriptingClassPtr elementClass, uint32_t transferFlags, const char* fieldName,
                                            ManagedReferenceResolver resolve)
{
    const int32_t count = (int32_t)records.size();
    // An array of matching length is refilled in place, so managed code already holding it sees
    // the new elements. With 3 slots and 5 records, a new array of 5 replaces it; a null array
    // with 0 records becomes an empty array, not null.
    if (holder.array == nullptr || holder.count != count)
    {
        holder.array = ScriptingArrayNew(elementClass, (int32_t)sizeof(void*), count);
        holder.count = holder.array ? count : -1;
    }
    if (holder.array == nullptr)
        return;
    // Slot i always takes record i: an id that resolves to null leaves a null slot, and later
    // elements don't shift.
    for (int32_t i = 0; i < count; ++i)
        holder.array->SetReference(i, resolve(records[(size_t)i].instanceID, elementClass, transferFlags, fieldName));
}
