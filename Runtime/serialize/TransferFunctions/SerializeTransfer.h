#pragma once

// The transfer protocol shared by every serialization visitor.
//
// A serializable class describes its fields once:
//
//     template<class TransferFunction>
//     void Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);          // base class first
//         transfer.SetVersion(2);             // when the layout has changed
//         TRANSFER(m_Count);                  // transfer.Transfer(m_Count, "m_Count")
//         transfer.Transfer(m_Enabled, "m_Enabled", kFieldMetaTruthValue | kFieldMetaRecorded);
//         transfer.Align();                   // after fields not a multiple of 4 bytes
//         if (transfer.IsReading() && transfer.IsVersionAtMost(1))
//             ConvertFromOldLayout();
//     }
//
// Every visitor offers:
//   static constexpr bool IsRemapPPtrTransfer()   true only for the reference remap visitor
//   bool IsReading() / IsWriting()                read visitors / write visitors (build and remap: neither)
//   uint32_t GetFlags()                           the TransferInstructionFlags of the pass
//   template<class T> bool Transfer(T& value, const char* name, uint32_t metaFlags = 0)
//                                                 false when a reading visitor found no stored field
//                                                 (the value keeps what it had)
//   template<class T> void TransferBase(T& value, uint32_t metaFlags = 0)
//                                                 T's fields inline, without a node of its own
//   void Align()                                  pad (write), skip (read) or mark (type tree) to 4 bytes
//   void SetVersion(int), bool IsCurrentVersion(), IsVersion(int), IsVersionAtMost(int)
//   void TransferTypelessDataHeader(int32_t& byteCount, const char* name, uint32_t metaFlags = 0)
//   void TransferTypelessData(int32_t byteCount, void* data)
// and the remap visitor also
//   void RemapInstanceID(int32_t& instanceID, uint32_t metaFlags)
//
// Arrays (dynamic_array, std::vector) and engine strings are transferred by
// Transfer itself: a 32-bit count then the elements, aligned to 4 afterwards.
// Value types without a member Transfer get one through SerializeTraits
// (Runtime/serialize/SerializeTraits.h).

#include <cstdint>

#include "Runtime/BaseClasses/TransferFlags.h"

#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, metaFlags) transfer.Transfer(x, #x, metaFlags)

// Transfer flags of a pass beyond those of TransferFlags.h.
inline constexpr uint32_t kSkipFieldsMarkedForJson = 1u << 1;            // 0x2
inline constexpr uint32_t kNumberIgnoredFieldsNegative = 1u << 5;        // 0x20
inline constexpr uint32_t kDontRunSerializationCallbacks = 1u << 7;      // 0x80
inline constexpr uint32_t kSerializedFileReadFlag = 1u << 8;             // 0x100
inline constexpr uint32_t kStoredByteOrderSwapped = 1u << 9;             // 0x200
inline constexpr uint32_t kBuildingTreeForComparison = 1u << 13;         // 0x2000
inline constexpr uint32_t kLoadObjectsThroughManager = 1u << 23;         // 0x800000
inline constexpr uint32_t kBuiltinResourceFile = 1u << 24;               // 0x1000000
inline constexpr uint32_t kShaderPreloadOnly = 1u << 25;                 // 0x2000000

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

// Result of the type-tree read visitor's BeginTransfer.
enum TypeTreeReadResult : int
{
    kNotFound = 0,
    kMatchesType = 1,
    kFastPathMatchesType = 2,
    kNeedConversion = -1,
};

// BeginTransfer option: take the stored field whatever its type name.
inline constexpr int kAcceptAnyType = 1;

class BinaryWriteVisitor;
class BinaryReadVisitor;
class PPtrRemapVisitor;
class TypeTreeBuildVisitor;
class TypeTreeReadVisitor;
class BlobWriteVisitor;
class TypeTree;

typedef bool (*ConversionFunction)(void* destination, TypeTreeReadVisitor& visitor);
