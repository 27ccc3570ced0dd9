#pragma once

// Which components a component type needs beside it, which it cannot share a
// game object with, and of which types one game object may hold several.
// Classes declare these at registration; the queries include what is
// declared for the type's base classes.

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Utilities/DynamicArray.h"

void RegisterRequiredComponent(const RuntimeTypeRecord* type, const RuntimeTypeRecord* required);
// Conflicts hold in both directions.
void RegisterConflictingComponents(const RuntimeTypeRecord* a, const RuntimeTypeRecord* b);
void RegisterAllowsMultipleComponents(const RuntimeTypeRecord* type);
// Forgets every declaration (for tests and shut-down).
void ClearComponentRequirements();

// The types the type requires, its own declarations first, then its bases',
// each type once.
void GetRequiredComponentTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out);
void GetConflictingComponentTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out);
// The exact type is in the several-per-object set.
bool AllowsMultipleComponents(const RuntimeTypeRecord* type);

// The rule tables, built on the first query after start-up from the core's
// and every module's requirement lists, the declarations above and the fixed
// conflict and several-per-object tables. A class's entry holds what is
// declared for it and for its bases.
const dynamic_array<const RuntimeTypeRecord*>& GetRequiredComponentClasses(const RuntimeTypeRecord* type);
const dynamic_array<const RuntimeTypeRecord*>& GetConflictingComponentClasses(const RuntimeTypeRecord* type);
// The class itself, not a base of it, is in the list.
bool IsMultipleComponentAllowed(const RuntimeTypeRecord* type);
