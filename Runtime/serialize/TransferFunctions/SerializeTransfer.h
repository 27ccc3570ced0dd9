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
