#include "Runtime/serialize/ClassReference.h"

const RuntimeTypeRecord* ClassForPersistentID(int32_t id)
{
    // Before the engine starts there are no classes to name.
    if (id == -1 || !HasTypeRegistry())
        return nullptr;
    return GetTypeRegistry().GetOrCreateByPersistentTypeID(id);
}
