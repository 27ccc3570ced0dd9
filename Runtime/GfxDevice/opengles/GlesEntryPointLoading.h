#pragma once

// Resolving the entry-point table by name for a context level.

#include "Runtime/GfxDevice/opengles/GlesExtensions.h"

class GlesApi;

// Name to function, null when the name is unknown.
typedef void* (*GlesProcResolver)(const char* name);

// The driver's resolver (EGL's, found in the process on first use); a test
// installs its own. Null restores the driver's.
void SetGlesProcResolver(GlesProcResolver resolver);
void* GlesGetProcAddress(const char* name);

// glGetString, glGetIntegerv and glGetStringi only: enough to read the
// extension list.
void LoadGLStringEntryPoints(GlesApi& api);
// The whole table: the core names, then the rows whose level or extension
// condition holds (the extension bits must be parsed first).
void LoadGLEntryPoints(GlesApi& api, GLContextLevel level);
