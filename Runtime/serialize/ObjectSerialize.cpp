/*
 * Moves whole objects through memory buffers and walks the references between them.
 * WriteObjectToBuffer and ReadObjectFromBuffer exchange bare values, so both sides must agree on
 * the layout; ReadObjectFromBufferWithTypeTree instead takes it from a stored tree, such as
 * GenerateTypeTree builds. CopySerialized chains the write and the read, while
 * CollectStrongReferences gathers ids by sending objects through the remap transfer.
 */
#include "Runtime/serialize/ObjectSerialize.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t flags)
{
    buffer.clear_dealloc();
    MemoryCacheWriter sink(buffer);
    BinaryWriteVisitor writer(flags);
    writer.GetCachedWriter().Begin(&sink);
    object.TransferBinaryWrite(writer);
    const uint64_t position = writer.GetCachedWriter().GetPosition();
    const bool finished = writer.GetCachedWriter().End();
    // The sink grows by whole 256-byte blocks, so 300 bytes occupy 512 until CompleteWriting trims
    // the array; the sizes agree only after that trim.
    if (!finished || position != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t flags)
{
    MemoryCacheReader source(buffer);
    BinaryReadVisitor reader(flags, object.GetMemoryLabel());
    reader.Begin(&source, 0, buffer.size());
    object.TransferBinaryRead(reader);
    const uint64_t end = reader.End();
    // Reading fewer bytes than the buffer holds is fine.
    if (end > buffer.size() || reader.HasError())
        ErrorString("Error while reading serialized data.");
}

bool ReadObjectFromBufferWithTypeTree(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& buffer,
                                      uint32_t flags)
{
    MemoryCacheReader source(buffer);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, stored.Root(), 0, buffer.size(), flags, object.GetMemoryLabel());
    const RuntimeTypeRecord* type = object.GetTypeRecord();
    // GenerateTypeTree opens its root under the same name, and the object's own transfer runs
    // inside that node.
    reader.BeginTransfer("Base", type ? type->className : "Object", nullptr, kAcceptAnyType);
    object.TransferTypeTreeRead(reader);
    reader.EndTransfer();
    reader.End();
    if (reader.HasError())
    {
        // The object was read in place, so some fields may already have changed when false is
        // returned.
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const RuntimeTypeRecord* type = object.GetTypeRecord();
    TypeTreeBuildVisitor visitor(tree, flags, &object, type ? (uint32_t)type->size : 0);
    visitor.BeginTransfer("Base", type ? type->className : "Object", &object, 0);
    object.TransferTypeTreeBuild(visitor);
    visitor.EndTransfer();
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetTypeRecord() != destination.GetTypeRecord())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // The binary stream carries no field names or types, so objects of one class with different
    // layouts would be read at the wrong positions.
    if (source.HasVariableSerializedLayout())
    {
        TypeTree a(kMemTypeTree), b(kMemTypeTree);
        GenerateTypeTree(source, a, kIgnoreObjectLinks);
        GenerateTypeTree(destination, b, kIgnoreObjectLinks);
        if (!TypeTreeNodesEqual(a.Root(), b.Root()))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(source, buffer, kIgnoreObjectLinks);
    ReadObjectFromBuffer(destination, buffer, kIgnoreObjectLinks);
    destination.CheckConsistency();
    destination.AwakeAfterLoad(0);
}

// Returns the id it was given, so the remap pass changes no reference and serves only to visit
// them.
int32_t IDCollectorFunctor::GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags)
{
    if ((metaFlags & kFieldMetaOwnsReference) == 0 || oldInstanceID == 0)
        return oldInstanceID;
    Object* object = PPtrResolve(oldInstanceID);
    // Inserting before descending ends cycles: if A owns B and B owns A, the second visit to A
    // finds its id present and stops. An id that resolves to no object is not collected.
    if (object != nullptr && m_IDs.insert(oldInstanceID).second)
    {
        PPtrRemapVisitor visitor(0, false);
        visitor.SetFunctor(this);
        object->TransferRemapPPtrs(visitor);
    }
    return oldInstanceID;
}

void CollectStrongReferences(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(ids);
    // The owning flag gets the starting object past the filter, so its own id is collected too.
    collector.GenerateInstanceID(object.GetInstanceID(), kFieldMetaOwnsReference);
}
