#pragma once

// Process-wide tables that let old data read into new layouts: conversions
// between stored and requested primitive types, and the old names under
// which a field of a type may be stored.

#include <set>
#include <string>

#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

void RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction function);
ConversionFunction FindConversion(const char* storedType, const char* requestedType);
// The numeric conversions between the primitive types; registered once.
void RegisterAllowedTypeConversions();
// Empties the conversion table (player shutdown); registering again is a no-op.
void ClearAllowedTypeConversions();

void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName);
// Whether storedName is a registered old name of (typeName, fieldName).
bool IsRenamedField(const char* typeName, const char* fieldName, const char* storedName);
// The old names registered for (typeName, fieldName), in the set's order, or
// null when there are none. The engine's renames are filled at start-up, the
// former names of managed fields when their class is first read; the table
// is locked, and a set handed out stays valid.
const std::set<std::string>* FindFieldRenames(const char* typeName, const char* fieldName);
// The engine's renames of old fields, by class name.
void RegisterEngineFieldRenames();
