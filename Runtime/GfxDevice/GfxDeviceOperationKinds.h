#pragma once

// The named kinds of the operation list's columns (GfxDeviceOperations.inc).
// The list writes a client group as its name without the prefix
// (RecordsSerialized); an expander turns it into the constant by pasting
// kGfxClient in front, or picks a macro by the name.

#include <cstdint>

// How the threaded client treats an operation.
enum GfxClientGroup : int32_t
{
    // The client keeps the base class's body.
    kGfxClientKeepsBase = 1,
    // Always calls the real device.
    kGfxClientCallsReal = 2,
    // Answers from the client's own state.
    kGfxClientAnswersOwn = 3,
    // Recorded when serializing.
    kGfxClientRecordsSerialized = 4,
    // Recorded and published when serializing.
    kGfxClientPublishesSerialized = 5,
    // Recorded when threaded.
    kGfxClientRecordsThreaded = 6,
    // Recorded when serializing or threaded.
    kGfxClientRecordsEither = 7,
};
