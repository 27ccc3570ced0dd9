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

class Transform;
struct Quaternionf;
struct Vector3f;

// The clone (named with "(Clone)" appended) awakened, or null. Game objects
// and components are copied with their whole transform subtree.
Object* CloneObject(Object& source);
// As CloneObject, under the parent (its last child), keeping the source's
// world pose when asked. A persistent parent is refused with an error and
// the clone made without one.
Object* CloneObjectWithParent(Object& source, Transform& parent, bool keepWorld);
// A clone placed at the world position and rotation, awakened.
Object* InstantiateWithPositionAndRotation(Object& source, const Vector3f& position, const Quaternionf& rotation);
// The clone placed and named, not yet awakened.
Object* InstantiateObject(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                          CloneRemapTable& table);
// The clone of the source with its stored name, not awakened.
Object* CloneObjectData(Object& source, Transform* parent, CloneRemapTable& table);
Object* ProduceClone(Object& source);
// Copies the source transform's subtree with new game objects and
// components (under the parent, or as a new tree) and records every
// (source, clone) id pair; the clones hold default data.
void CloneTransformSubtree(Transform& source, Transform* parent, CloneRemapTable& table);
// Awakens every clone of the table with mode 4; the clone becomes null when
// awakening destroyed it, or its game object's current transform.
void AwakeClonedObjects(Object*& clone, const CloneRemapTable& table);
// Gives the clone's transform the source transform's world pose.
void CopyWorldPose(Object& source, Object& clone);

// Filled by the scripting side so that a clone of a script-carrying object
// gets its source's script (by script asset, else by managed class) before
// the data is read into it; without it a clone has no script fields.
struct CloneScriptHooks
{
    // Called for every produced clone; acts on the types that host a script.
    void (*assignScript)(Object& source, Object& clone) = nullptr;
};
void SetCloneScriptHooks(const CloneScriptHooks& hooks);
