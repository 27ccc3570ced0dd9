#pragma once

// The memory and file callbacks the engine gives the audio kit: the kit's
// memory comes from the engine's labelled allocator by memory type, and its
// sound files are read through the engine's file layer (archives and
// resource regions included).

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryLabels.h"

// "FMODStream" for types 1 and 2, "FMODSample" for 4, "FMODExtraDSP" for 8,
// "FMOD" for every other type (its low 16 bits decide).
MemLabelId AudioKitMemoryLabel(unsigned type);
void* AudioKitAlloc(unsigned size, unsigned type);
void* AudioKitRealloc(void* pointer, unsigned size, unsigned type);
void AudioKitFree(void* pointer, unsigned type);

// A name from asset data opens only inside the player's data folder or a
// mounted file system (archives, memory files): a ".." component or an
// absolute path elsewhere is refused as not found (23). Allocation failure
// answers 43.
audiokit::Result AudioKitFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
// 19 for a failed close or a null handle.
audiokit::Result AudioKitFileClose(void* handle, void* userData);
// 33 for a null handle, 19 for a failed read, 22 for fewer bytes than asked.
audiokit::Result AudioKitFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
// 33 for a null handle, 19 for a failed seek.
audiokit::Result AudioKitFileSeek(void* handle, unsigned position, void* userData);
