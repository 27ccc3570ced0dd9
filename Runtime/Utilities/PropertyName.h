#pragma once

// A name reduced to a 32-bit id: equal names give equal ids, so names are
// compared and stored as ids. The id of a text is the CRC-32 of its UTF-8
// bytes; no name and the empty name both give 0.

#include <cstddef>
#include <cstdint>

struct PropertyName
{
    int32_t id = 0;

    constexpr PropertyName() = default;
    constexpr explicit PropertyName(int32_t inID) : id(inID) {}
    // Zero-terminated UTF-8; null gives id 0.
    explicit PropertyName(const char* name);
    PropertyName(const char* text, size_t length);

    int32_t GetId() const { return id; }
    bool IsEmpty() const { return id == 0; }

    friend bool operator==(const PropertyName& a, const PropertyName& b) { return a.id == b.id; }
    friend bool operator!=(const PropertyName& a, const PropertyName& b) { return a.id != b.id; }

    // Stored under the type name of strings, holding only the id.
    static const char* GetTypeString() { return "string"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }
};

// The id of a UTF-8 text.
int32_t PropertyNameIdFromString(const char* text, size_t length);
