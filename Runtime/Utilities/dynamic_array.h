#pragma once

// Spelling used by some call sites.
#include "Runtime/Utilities/DynamicArray.h"
