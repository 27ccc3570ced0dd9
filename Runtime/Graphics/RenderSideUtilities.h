#pragma once

// Small routines the rendering code shares: job-side culling records that
// live in temporary job memory, and the test that marks a shadow caster's
// draw as plain (no per-material properties, an ordinary mesh draw).

#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

class BaseRenderer;

// A record made by NewTempJobRecord and freed by DeleteTempJobRecord.
class TempJobRecord
{
public:
    virtual ~TempJobRecord() {}
};

template<class T, class... Args>
T* NewTempJobRecord(Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemTempJobAlloc, alignof(T) > 16 ? alignof(T) : 16);
    return new (memory) T(std::forward<Args>(args)...);
}

// Null frees nothing; otherwise the record's destructor, then its memory.
void DeleteTempJobRecord(TempJobRecord* record);

// shaderEntryFlagged: the shader's entry at the draw's index has its flag
// set; standardDraw: the renderer draws through the mesh renderer's own
// function.
bool IsPlainShadowCasterDraw(const BaseRenderer& renderer, bool shaderEntryFlagged, int32_t materialIndex,
                             bool standardDraw);
