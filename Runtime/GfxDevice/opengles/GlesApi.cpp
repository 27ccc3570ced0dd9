/*
 * Expands GlesEntryPoints.inc several times, each time under another GLES_ENTRY macro, so the name
 * table, the slot lookup and the clearing all follow one list in one order. Slot and
 * GetGlesEntryPointName take the same slot numbers and return null outside the table, so a loader
 * can walk names and slots side by side.
 */
#include "Runtime/GfxDevice/opengles/GlesApi.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

GlesApiCompanion* GlesApiCompanion::Init(GlesApi* owningTable)
{
    owner = owningTable;
    words[0] = words[1] = words[2] = 0;
    return this;
}

GlesApi::GlesApi()
{
    void* memory = AllocateWithLabel(sizeof(GlesApiCompanion), kMemGfxDevice, alignof(GlesApiCompanion), __FILE__, __LINE__);
    // Placement new builds the companion in labelled memory; Init returns its own pointer, which
    // lets the calls chain.
    m_Companion = (new (memory) GlesApiCompanion())->Init(this);
    m_CompanionAlias = m_Companion;
}

GlesApi::~GlesApi()
{
    // Freeing the raw memory is enough, because GlesApiCompanion is trivially destructible.
    FreeWithLabel(m_Companion, kMemGfxDevice);
    m_Companion = m_CompanionAlias = nullptr;
}

namespace
{
    const char* const s_EntryPointNames[] = {
#define GLES_ENTRY(ret, name, params) #name,
#include "Runtime/GfxDevice/opengles/GlesEntryPoints.inc"
#undef GLES_ENTRY
    };
}

const char* GetGlesEntryPointName(int slot)
{
    if (slot < 0 || slot >= kGlesEntryPointCount)
        return nullptr;
    return s_EntryPointNames[slot];
}

void** GlesApi::Slot(int slot)
{
    switch (slot)
    {
#define GLES_ENTRY(ret, name, params) \
    case kGlesSlot_##name: return reinterpret_cast<void**>(&name);
#include "Runtime/GfxDevice/opengles/GlesEntryPoints.inc"
#undef GLES_ENTRY
    default: return nullptr;
    }
}

void GlesApi::ClearSlots()
{
#define GLES_ENTRY(ret, name, params) name = nullptr;
#include "Runtime/GfxDevice/opengles/GlesEntryPoints.inc"
#undef GLES_ENTRY
}

void GlesDebugMarker(GlesApi& api, const char* text)
{
    if (!GetGraphicsCaps().hasDebugOutput || api.glDebugMessageInsert == nullptr)
        return;
    // Length -1: the text is zero-terminated.
    api.glDebugMessageInsert(kGlDebugSourceApplication, kGlDebugTypeOther, 0, kGlDebugSeverityNotification, -1, text);
}
