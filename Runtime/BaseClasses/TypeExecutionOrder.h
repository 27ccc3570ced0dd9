#pragma once

// Per native type: the awake queue and the order that sorts its objects for
// awakening. The loader fills it from the script data; the awake queue reads
// it, so it lives with the types, below both.

#include <cstdint>

struct RuntimeTypeRecord;

// {21, 0} until the loader sets them.
struct TypeExecutionOrder
{
    int32_t awakeQueue;
    int32_t order;
};
void CreateTypeExecutionOrderTable();
void DestroyTypeExecutionOrderTable();
bool HasTypeExecutionOrderTable();
// False without a table or for an unregistered type.
bool SetTypeExecutionOrder(const RuntimeTypeRecord* type, int32_t awakeQueue, int32_t order);
TypeExecutionOrder GetTypeExecutionOrder(const RuntimeTypeRecord* type);
