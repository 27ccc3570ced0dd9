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
    m_Companion = (new (memory) GlesApiCompanion())->Init(this);
    m_CompanionAlias = m_Companion;
}

GlesApi::~GlesApi()
{
    FreeWithLabel(m_Companion, kMemGfxDevice);
    m_Companion = m_CompanionAlias = nullptr;
}

void GlesDebugMarker(GlesApi& api, const char* text)
{
    if (!GetGraphicsCaps().hasDebugOutput || api.glDebugMessageInsert == nullptr)
        return;
    // Length -1: the text is zero-terminated.
    api.glDebugMessageInsert(kGlDebugSourceApplication, kGlDebugTypeOther, 0, kGlDebugSeverityNotification, -1, text);
}
