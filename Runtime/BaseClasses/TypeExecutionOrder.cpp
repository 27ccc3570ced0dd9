/*
 * Holds one queue and order pair per registered type in an array indexed by runtimeTypeIndex. The
 * array is sized from the type registry when it is created, so the types must be registered before
 * that. Without a table the count is 0, and the same range check then makes setting fail and
 * reading return the default.
 */
#include "Runtime/BaseClasses/TypeExecutionOrder.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/RuntimeType.h"

namespace
{
    TypeExecutionOrder* s_ExecutionOrders = nullptr;
    uint32_t s_ExecutionOrderCount = 0;
}

void CreateTypeExecutionOrderTable()
{
    // Creating again starts over: the old array is freed and the values set in it are lost.
    DestroyTypeExecutionOrderTable();
    const uint32_t count = HasTypeRegistry() ? GetRuntimeTypeCount() : 0;
    if (count == 0)
        return;
    s_ExecutionOrders = static_cast<TypeExecutionOrder*>(
        AllocateWithLabel(sizeof(TypeExecutionOrder) * count, kMemBaseObject, alignof(TypeExecutionOrder)));
    for (uint32_t i = 0; i < count; ++i)
        s_ExecutionOrders[i] = TypeExecutionOrder{21, 0};
    s_ExecutionOrderCount = count;
}

void DestroyTypeExecutionOrderTable()
{
    if (s_ExecutionOrders != nullptr)
        FreeWithLabel(s_ExecutionOrders, kMemBaseObject);
    // Pointer and count are reset together, as the lookups test only the count before indexing. It
    // also makes a second call harmless.
    s_ExecutionOrders = nullptr;
    s_ExecutionOrderCount = 0;
}

bool HasTypeExecutionOrderTable() { return s_ExecutionOrders != nullptr; }

bool SetTypeExecutionOrder(const RuntimeTypeRecord* type, int32_t awakeQueue, int32_t order)
{
    if (type == nullptr || type->runtimeTypeIndex >= s_ExecutionOrderCount)
        return false;
    s_ExecutionOrders[type->runtimeTypeIndex] = TypeExecutionOrder{awakeQueue, order};
    return true;
}

TypeExecutionOrder GetTypeExecutionOrder(const RuntimeTypeRecord* type)
{
    if (type == nullptr || type->runtimeTypeIndex >= s_ExecutionOrderCount)
        return TypeExecutionOrder{21, 0};
    return s_ExecutionOrders[type->runtimeTypeIndex];
}
