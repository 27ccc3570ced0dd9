#pragma once

// Working copies of engine objects: new objects of the same types, each
// source's data written to memory blocks and read back into its clone, and
// references between the copied objects remapped to the clones.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/CacheReaderBase.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/Utilities/DynamicArray.h"

struct CloneRemapPair
{
    InstanceID source;
    InstanceID clone;
};
typedef dynamic_array<CloneRemapPair> CloneRemapTable;

// Source ids map to clone ids; ids outside the copied set stay as they are.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const CloneRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override;

private:
    const CloneRemapTable& m_Table;
};

// The sink of the serialized data: 256-byte blocks, reused for every object.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    bool CompleteWriting(uint64_t length) override;
    void LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t blockIndex) override;
    uint64_t BlockSize() const override { return kBlockSize; }
    core::string PathName() const override { return "MemoryStream"; }
    uint64_t FileLength() const { return m_Length; }
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetLockedBlocks() const { return m_LockedBlocks; }

private:
    uint64_t m_Length;
    int32_t m_LockedBlocks;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};

// The clone (named with "(Clone)" appended) awakened, or null. Game objects
// and components are copied with their whole transform subtree.
Object* CloneObject(Object& source);
// The clone of the source with its stored name, not awakened.
Object* CloneObjectData(Object& source, CloneRemapTable& table);
Object* ProduceClone(Object& source);
void AwakeClonedObjects(Object*& clone, const CloneRemapTable& table);
