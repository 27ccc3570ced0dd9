#pragma once
// The flag bits of transfer passes and of transferred fields.
#include <cstdint>

// Option bits that transfer visitors carry (GetFlags()). Every flag of a pass
// is defined here, so that no two names share a bit by accident.
enum TransferInstructionFlags : uint32_t
{
    kTransferNoFlags = 0,
    // Serialized files: object references go through (file id, path id).
    kReadWriteFromSerializedFile = 1u << 0,
    kIgnoreObjectLinks = 1u << 14,
    // The file reader's object reads: the objects they refer to are produced
    // through the persistent manager (read later in the same load) instead
    // of dereferenced, which a read may not do.
    kReadingForLoad = 1u << 23,
};

inline constexpr uint32_t kSkipFieldsMarkedForJson = 1u << 1;
// Textures keep their image data in memory: no reader leaves it to a stream.
inline constexpr uint32_t kKeepTextureImageData = 1u << 2;
inline constexpr uint32_t kNumberIgnoredFieldsNegative = 1u << 5;
inline constexpr uint32_t kDontRunSerializationCallbacks = 1u << 7;
// Set on every pass of a serialized file's reads.
inline constexpr uint32_t kSerializedFileReadFlag = 1u << 8;
inline constexpr uint32_t kStoredByteOrderSwapped = 1u << 9;
inline constexpr uint32_t kBuildingTreeForComparison = 1u << 13;
inline constexpr uint32_t kBuiltinResourceFile = 1u << 24;
inline constexpr uint32_t kShaderPreloadOnly = 1u << 25;

// Meta flags of one declared field.
enum FieldMetaFlags : uint32_t
{
    kFieldMetaNone = 0,
    kFieldMetaRecorded = 0x1,
    kFieldMetaRecordedSize = 0x10,
    kFieldMetaOwnsReference = 0x40,
    kFieldMetaTruthValue = 0x100,
    kFieldMetaIgnoredIndex = 0x1000,
    kFieldMetaAlignBytes = 0x4000,
    kFieldMetaAnyChildAligned = 0x8000,
    kFieldMetaJsonOptional = 0x80000,
    kFieldMetaFlowStyle = 0x200000,
    kFieldMetaBitField = 0x400000,
    kFieldMetaNotBindable = 0x800000,
    kFieldMetaHexInteger = 0x1000000,
    kFieldMetaCharField = 0x2000000,
    kFieldMetaScriptText = 0x4000000,
    kFieldMetaFixedBuffer = 0x8000000,
};

// Meta flags of the type-tree nodes of object references and of names.
inline constexpr uint32_t kPPtrFieldMetaFlags = kFieldMetaNotBindable | kFieldMetaRecorded;
inline constexpr uint32_t kNameFieldMetaFlags = kFieldMetaJsonOptional | kFieldMetaRecorded;
// Object references an object owns (its components, its children).
inline constexpr uint32_t kOwnedReferenceMetaFlags = kFieldMetaOwnsReference | kFieldMetaRecorded;
static_assert(kPPtrFieldMetaFlags == 0x800001u && kNameFieldMetaFlags == 0x80001u && kOwnedReferenceMetaFlags == 65u);
