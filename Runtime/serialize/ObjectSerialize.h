#pragma once

// Object-level serialization: an object's bytes in memory and back, copies
// of one object's serialized state onto another, and its type tree.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class Object;
class TypeTree;

void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t flags = 0);
void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t flags = 0);
// Reads the object's own fields (its class's read, as a serialized file
// does) from bytes stored under the tree; false, with "Error while reading
// serialized data.", when the data is damaged.
bool ReadObjectFromBufferWithTypeTree(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& buffer,
                                      uint32_t flags = 0);
// Copies through the binary visitors with the hierarchy links kept; refuses
// objects of different classes or layouts.
void CopySerialized(Object& source, Object& destination);
// The class's layout: root "Base" typed with the class name, then its fields.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags = 0);
