#pragma once

#include <cstdint>

// Option bits that transfer visitors carry (GetFlags()).
enum TransferInstructionFlags : uint32_t
{
    kTransferNoFlags = 0,
    // Serialized files: object references go through (file id, path id).
    kReadWriteFromSerializedFile = 1u << 0,
    kSwapEndianess = 1u << 1,
    kIgnoreObjectLinks = 1u << 14,
};

// Meta flags of the type-tree nodes of object references and of names.
inline constexpr uint32_t kPPtrFieldMetaFlags = 0x800001u;
inline constexpr uint32_t kNameFieldMetaFlags = 0x80001u;
