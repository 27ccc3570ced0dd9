#pragma once

// Small text operations of the program code paths: the stage's part of a
// combined source, array and struct parameter names as reflection reports
// them, and a pass's light mode from its tags.

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Utilities/CoreString.h"

// The bodies of every "#ifdef <name>" section of the source, joined; the
// remainder (when asked for) is the source without those sections. A
// section without its "#endif" ends the scan and stays in the remainder.
core::string ExtractIfdefSections(const char* name, const core::string& source, core::string* remainder);

// outFlag: the name ends with "[0]"; the answer is that or an array size above 1.
bool IsArrayParameterName(const char* name, size_t length, int32_t arraySize, bool* outFlag);

// A struct parameter reported as an array element ("name[3].member", or
// "nameArray.member" for index 0). False when the name is no such element;
// true otherwise, with the parts or with the error text filled.
bool ParseStructParameterName(const char* name, core::string& structName, core::string& memberName, int32_t& index,
                              core::string& error);

// The pass's light mode from its tags (tag id to value id): the default
// without a "LIGHTMODE" tag, 13 for a value that names no light mode.
int32_t GetPassLightMode(int32_t defaultMode, const std::map<int32_t, int32_t>& tags);
