#pragma once

// The classes and methods of "VezozEngine.CoreModule.dll" that engine code
// uses: type tests, peers and arrays it creates, the player loop's phase and
// system types, and the callbacks it invokes. One record, filled by name
// once per scripting start (and on the first request before that); engine
// code reads the member it needs and never looks these names up itself.
//
// Readers may keep a handle read from the record while the runtime lives,
// but not the record: a scripting start installs a fresh one.

#include <cstddef>

#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
#define VZ_CORE_CLASS(kind, ns, name, member) ScriptingClassPtr member;
#define VZ_CORE_METHOD(kind, ns, name, method, member) ScriptingMethodPtr member;
#include "Runtime/Scripting/CoreScriptingClasses.inc"
#undef VZ_CORE_CLASS
#undef VZ_CORE_METHOD
};

namespace core_scripting_classes_detail
{
    enum Kind { Reported, Optional };
    constexpr size_t CountOf(bool method, Kind kind)
    {
        size_t n = 0;
#define VZ_CORE_CLASS(k, ns, name, member) n += (!method && kind == k) ? 1 : 0;
#define VZ_CORE_METHOD(k, ns, name, m, member) n += (method && kind == k) ? 1 : 0;
#include "Runtime/Scripting/CoreScriptingClasses.inc"
#undef VZ_CORE_CLASS
#undef VZ_CORE_METHOD
        return n;
    }
}

static_assert(core_scripting_classes_detail::CountOf(false, core_scripting_classes_detail::Reported) == 185);
static_assert(core_scripting_classes_detail::CountOf(false, core_scripting_classes_detail::Optional) == 85);
static_assert(core_scripting_classes_detail::CountOf(true, core_scripting_classes_detail::Reported) == 73);
static_assert(core_scripting_classes_detail::CountOf(true, core_scripting_classes_detail::Optional) == 3);
static_assert(sizeof(CoreScriptingClasses) == 346 * sizeof(void*), "one pointer per entry");

// The current record, filled first when none is held (which also puts the
// fill and release on the scripting start and shutdown lists). Never null;
// entries may be. The first fill must happen on the main thread.
CoreScriptingClasses& GetCoreScriptingClasses();
// Allocates a zeroed record, installs it at once, then looks every entry up
// in table order; a missing reported entry logs "Unable to find type ..." or
// "Unable to find method ...". The record it replaces is freed.
void FillCoreScriptingClasses();
// Frees the current record; the next request fills a new one.
void ReleaseCoreScriptingClasses();
// The current record or null, without filling.
CoreScriptingClasses* GetCoreScriptingClassesIfFilled();
// For readers that may run on any thread (the managed-field transfer runs on
// the loading thread too): the held record; on the main thread a missing one
// is filled first, elsewhere a record of nulls stands in (the engine fills
// the table before it starts any thread that reads it).
const CoreScriptingClasses& ReadCoreScriptingClasses();
