#pragma once

// The OpenGL ES entry points the device calls, loaded by name when the device
// starts (GlesEntryPointLoading.cpp). A null slot means "not available" and is
// never called.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GlesGL.h"

class GlesApi;

// Created by the entry-point table's constructor and freed by its destructor;
// nothing else reads it.
struct GlesApiCompanion
{
    GlesApi* owner;
    uint64_t words[3];

    GlesApiCompanion* Init(GlesApi* owningTable);
};

typedef void (*GlesDebugMessageInsertFunction)(uint32_t source, uint32_t type, uint32_t id, uint32_t severity,
                                               int32_t length, const char* text);

// Slot numbers, in table order.
enum GlesEntryPointSlot
{
#define GLES_ENTRY(ret, name, params) kGlesSlot_##name,
#include "Runtime/GfxDevice/opengles/GlesEntryPoints.inc"
#undef GLES_ENTRY
    kGlesEntryPointCount
};

// The name of a slot ("glBindBuffer"), or null outside the table.
const char* GetGlesEntryPointName(int slot);

class GlesApi
{
public:
    GlesApi();
    ~GlesApi();
    GlesApi(const GlesApi&) = delete;
    GlesApi& operator=(const GlesApi&) = delete;

    // "glDebugMessageInsertKHR" on the lower context levels, "glDebugMessageInsert" on the higher.
#define GLES_ENTRY(ret, name, params) ret (*name) params = nullptr;
#include "Runtime/GfxDevice/opengles/GlesEntryPoints.inc"
#undef GLES_ENTRY

    // Slot by number, for loading and for the tests' recording tables.
    void** Slot(int slot);
    // Zeroes every slot.
    void ClearSlots();

    const GlesApiCompanion* GetCompanion() const { return m_Companion; }

private:
    GlesApiCompanion* m_Companion;
    GlesApiCompanion* m_CompanionAlias;
};

inline constexpr uint32_t kGlDebugSourceApplication = 0x824A;
inline constexpr uint32_t kGlDebugTypeOther = 0x8251;
inline constexpr uint32_t kGlDebugSeverityNotification = 0x826B;

// One notification into the GL debug-output stream when the context offers
// debug output; otherwise no GL call.
void GlesDebugMarker(GlesApi& api, const char* text);
