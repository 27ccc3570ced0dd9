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
    // The file reader's object reads: the objects they refer to are produced
    // through the persistent manager (read later in the same load) instead
    // of dereferenced, which a read may not do.
    kReadingForLoad = 1u << 23,
};

// Meta flags of the type-tree nodes of object references and of names.
inline constexpr uint32_t kPPtrFieldMetaFlags = 0x800001u;
inline constexpr uint32_t kNameFieldMetaFlags = 0x80001u;
