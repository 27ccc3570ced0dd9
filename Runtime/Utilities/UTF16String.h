#pragma once

// UTF-16 copy of a text for font rendering and the immediate-mode GUI. It
// either owns its buffer or borrows the characters of a managed string.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

typedef uint16_t UTF16;

struct UTF16String
{
    UTF16* text;
    int32_t length;
    bool owns;
    MemLabelId label;

    explicit UTF16String(MemLabelId memLabel = kMemUTF16String);
    // Converts a zero-terminated UTF-8 text (ConvertUTF8ToUTF16); invalid
    // UTF-8 leaves it empty.
    UTF16String(const char* utf8, MemLabelId memLabel);
    UTF16String(const UTF16String& other, MemLabelId memLabel);
    UTF16String(const UTF16String& other);
    ~UTF16String();

    UTF16String& operator=(const UTF16String& other);

    void CopyString(const char* utf8, size_t length);
    // Borrows the characters of a managed string (null or empty: no text).
    void BorrowString(const UTF16* chars, int32_t count);

private:
    void FreeOwned();
    void AssignUTF8(const char* utf8, size_t length);
};
