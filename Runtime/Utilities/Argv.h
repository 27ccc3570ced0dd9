#pragma once

// Process-wide command-line store. Written once by ParseCommandLine at process
// start, read by any subsystem afterwards.
//
// The const char* forms never allocate, so the allocator set-up can ask for
// switches before any heap exists.

#include <cstddef>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

void ParseCommandLine(int argc, const char* const* argv);

// Stores the arguments without evaluating the start-up switches (tests, and
// early callers that only need switch look-ups).
void SetupArgv(int argc, const char* const* argv);
int GetArgc();
const char* const* GetArgv();

bool HasCommandLineArgument(const char* name);
bool HasCommandLineArgument(const core::string& name);

// The arguments after the first "-name", up to an empty argument or one that
// starts with '-' and a non-digit. Empty when absent or without values.
std::vector<core::string> GetValuesForArgument(const core::string& name);
// The first value, or an empty "String" string.
core::string GetFirstValueForArgument(const core::string& name);

// Index in the stored vector of the first value following the first
// occurrence of "-name", and the number of values; count 0 when the switch is
// absent or has none. Lets allocation-free callers read values in place.
size_t GetValueRangeForArgument(const char* name, size_t* firstIndex);

bool IsBatchMode();
void SetBatchMode(bool batchMode);
bool IsHeadless();
bool IsNoGraphics();
bool IsRunningTests();
bool IsAutomated();
bool IsInteractiveRun();

// The boot configuration lives above this module; it installs its "headless"
// key query here once it has been read so that IsHeadless can consult it.
typedef bool (*BootConfigHeadlessQuery)();
void SetBootConfigHeadlessQuery(BootConfigHeadlessQuery query);
