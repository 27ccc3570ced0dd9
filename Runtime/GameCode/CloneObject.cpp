#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/FileCacherRead.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/Utilities/CoreString.h"

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t oldInstanceID, uint32_t)
{
    const CloneRemapPair* end = m_Table.data() + m_Table.size();
    const CloneRemapPair* it = std::lower_bound(
        m_Table.data(), end, oldInstanceID, [](const CloneRemapPair& pair, InstanceID id) { return pair.source < id; });
    return (it != end && it->source == oldInstanceID) ? it->clone : oldInstanceID;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Length(0), m_LockedBlocks(0), m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, m_Label);
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t length)
{
    m_Length = length;
    const size_t keep = (size_t)(length / kBlockSize + 1);
    while (m_Blocks.size() > keep)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    return true;
}

void BlockMemoryCacheWriter::LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    while (m_Blocks.size() < (size_t)blockIndex + 1)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateWithLabel(kBlockSize, m_Label, 16)));
    begin = m_Blocks[(size_t)blockIndex];
    end = begin + kBlockSize;
    ++m_LockedBlocks;
}

void BlockMemoryCacheWriter::UnlockBlock(int32_t)
{
    --m_LockedBlocks;
}

Object* ProduceClone(Object& source)
{
    // Script-carrying types would get the source's script here, so that the
    // script's fields can be read into the clone.
    return ProduceObjectOfType(Object::GetTypeStatic(), source.GetTypeRecord(), 0, kMemBaseObject,
                               kCreateObjectDefaultNoLock);
}

namespace
{
    void CollectAndProduceClones(Object& source, CloneRemapTable& table)
    {
        table.reserve(64);
        {
            ScopedMutexLock lock(GetObjectRegistryMutex());
            if (Object* clone = ProduceClone(source))
                table.push_back(CloneRemapPair{source.GetInstanceID(), clone->GetInstanceID()});
        }
        std::sort(table.begin(), table.end(),
                  [](const CloneRemapPair& a, const CloneRemapPair& b) { return a.source < b.source; });
    }

    bool IsHierarchyObject(Object& source)
    {
        return source.Is(GameObject::GetTypeStatic()) ||
               (source.Is(Vezoz::Component::GetTypeStatic()) &&
                static_cast<Vezoz::Component&>(source).GetGameObjectPtr() != nullptr);
    }
}

Object* CloneObjectData(Object& source, CloneRemapTable& table)
{
    // Copying a transform subtree is not built yet; such sources give no clone.
    if (IsHierarchyObject(source))
        return nullptr;
    CollectAndProduceClones(source, table);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapVisitor remap(0x4080, true);
    remap.SetFunctor(&functor);
    Object* result = nullptr;
    for (const CloneRemapPair& pair : table)
    {
        Object* from = PPtr<Object>(pair.source).Resolve();
        Object* clone = PPtr<Object>(pair.clone).Resolve();
        if (from == nullptr || clone == nullptr)
            continue;
        BinaryWriteVisitor write(0x4000);
        write.GetCachedWriter().Begin(&writer);
        from->TransferBinaryWrite(write);
        const uint64_t length = write.GetCachedWriter().GetPosition();
        write.GetCachedWriter().End();

        MemoryCacherReadBlocks blocks(writer.GetBlocks(), (int32_t)length, BlockMemoryCacheWriter::kBlockSize);
        BinaryReadVisitor read(0x10004080, clone->GetMemoryLabel());
        read.Begin(&blocks, 0, length);
        clone->TransferBinaryRead(read);
        read.End();
        clone->TransferRemapPPtrs(remap);
        if (pair.source == source.GetInstanceID())
            result = clone;
    }
    return result;
}

void AwakeClonedObjects(Object*& clone, const CloneRemapTable& table)
{
    if (clone == nullptr)
        return;
    const InstanceID cloneID = clone->GetInstanceID();
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (const CloneRemapPair& pair : table)
        if (Object* object = FindObjectInRegistry(pair.clone))
        {
            object->SetHideFlags(0);
            ids.push_back(pair.clone);
        }
    for (InstanceID id : ids)
        if (Object* object = FindObjectInRegistry(id))
            object->AwakeAfterLoad(4);
    clone = FindObjectInRegistry(cloneID);
}

Object* CloneObject(Object& source)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectData(source, table);
    if (clone != nullptr)
    {
        core::string name(clone->GetName());
        name += "(Clone)";
        clone->SetName(name.c_str());
    }
    AwakeClonedObjects(clone, table);
    return clone;
}
