/*
 * Checks how a PPtr, which stores an instance id, finds its object and how it is serialized.
 * Resolving looks among the objects in memory first and asks the persistent manager to load when
 * the id belongs to a file; the fake manager counts those loads. The transfer tests put a PPtr in
 * a Holder and run it through visitors that write, read or remap it. With
 * kReadWriteFromSerializedFile set, the id is translated to a file id and a path id relative to
 * the current file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/Tests/TestTransfer.h"

// This file's own names: its test program compiles as one unit.
namespace PPtrTestsFile
{

using testtransfer::ReadVisitor;
using testtransfer::WriteVisitor;

namespace
{
    // Gives the reference a named field and an owner type, so that the visitors treat it as they
    // would a member of a real class.
    struct Holder
    {
        PPtr<TestObject> target;
        static const char* GetTypeString() { return "Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(target, "m_Target"); }
    };

    int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t at)
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    // Copies the bytes because the path id starts at offset 4, which is not aligned for a 64-bit
    // read.
    int64_t ReadInt64(const std::vector<uint8_t>& bytes, size_t at)
    {
        int64_t v;
        std::memcpy(&v, bytes.data() + at, 8);
        return v;
    }
}

TEST(PPtrResolve, NullAndDestroyedRuntimeIdsNeverLoad)
{
    FakePersistentManager files;
    EXPECT_EQ(PPtr<TestObject>().Resolve(), nullptr);
    TestObject* object = CreateObjectOfType<TestObject>();
    PPtr<TestObject> reference(object);
    EXPECT_EQ(reference.Resolve(), object);
    EXPECT_EQ(static_cast<TestObject*>(reference), object);
    // Objects created at run time have negative ids and no file behind them. Once destroyed they
    // resolve to null, and the load count stays at zero.
    DestroySingleObject(object);
    EXPECT_EQ(reference.Resolve(), nullptr);
    EXPECT_EQ(files.loadCalls, 0);
}

TEST(PPtrResolve, FileObjectsLoadOnDemandAndAgainAfterUnload)
{
    FakePersistentManager files;
    // The stored object is of a derived class while the reference is to its base, and 5 is the
    // value expected after loading.
    files.AddObject("level0", 3, TestDerivedObject::GetTypeStatic(), 5);
    const InstanceID id = files.InstanceIDForPathAndLocalID("level0", 3);
    EXPECT_GT(id, 0);

    PPtr<TestObject> reference(id);
    TestObject* loaded = reference.Resolve();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), id);
    EXPECT_EQ(loaded->value, 5);
    EXPECT_EQ(files.loadCalls, 1);
    EXPECT_EQ(reference.Resolve(), loaded);
    EXPECT_EQ(files.loadCalls, 1);  // in memory: one map look-up

    // Destroying a loaded object removes it from memory but not from its file. The same reference
    // therefore loads it a second time.
    DestroySingleObject(loaded);
    EXPECT_NE(reference.Resolve(), nullptr);
    EXPECT_EQ(files.loadCalls, 2);

    // Ids the manager cannot map give null.
    EXPECT_EQ(PPtr<TestObject>(id + 100).Resolve(), nullptr);
}

TEST(PPtrResolve, CheckedDereferenceTestsTheClass)
{
    TestOtherObject* other = CreateObjectOfType<TestOtherObject>();
    TestDerivedObject* derived = CreateObjectOfType<TestDerivedObject>();
    // The id is valid and its object is in memory, but its class is unrelated to TestObject, so
    // the checked form gives null. A derived class passes.
    EXPECT_EQ(PPtr<TestObject>(other->GetInstanceID()).ResolveChecked(), nullptr);
    EXPECT_EQ(PPtr<TestObject>(derived->GetInstanceID()).ResolveChecked(), derived);
    EXPECT_EQ(LoadObjectOrResolve(derived->GetInstanceID(), false), derived);
    EXPECT_EQ(LoadPersistentObject(derived->GetInstanceID()), nullptr);  // negative ids never load
    DestroySingleObject(other);
    DestroySingleObject(derived);
}

TEST(PPtrTransfer, SerializedFormIsInt32FileIdThenInt64PathId)
{
    FakePersistentManager files;
    // File ids are relative to this file, so it has to be set before anything is written: its own
    // objects get file id 0, and the first external file gets 1.
    files.SetCurrentFile("sharedassets0.assets");
    const InstanceID local = files.InstanceIDForPathAndLocalID("sharedassets0.assets", 9);
    // The path id needs 33 bits; cut down to 32 it would read as 1 and the comparison would fail.
    const InstanceID external = files.InstanceIDForPathAndLocalID("globalgamemanagers.assets", 0x100000001LL);

    struct Case
    {
        const char* name;
        InstanceID id;
        uint32_t flags;
        int32_t fileID;
        int64_t pathID;
    };
    // Without the mapping flag the instance id itself goes into the file id field and the path id
    // is zero, as for -40.
    const Case cases[] = {
        {"null with mapping", 0, kReadWriteFromSerializedFile, 0, 0},
        {"null without mapping", 0, 0, 0, 0},
        {"same file", local, kReadWriteFromSerializedFile, 0, 9},
        {"external file", external, kReadWriteFromSerializedFile, 1, 0x100000001LL},
        {"in-memory copy", -40, 0, -40, 0},
    };
    for (const Case& c : cases)
    {
        Holder holder;
        holder.target.SetInstanceID(c.id);
        WriteVisitor writer(c.flags);
        holder.Transfer(writer);
        // 4 + 8 bytes, with no padding between the two fields.
        ASSERT_EQ(writer.bytes.size(), 12u) << c.name;
        EXPECT_EQ(ReadInt32(writer.bytes, 0), c.fileID) << c.name;
        EXPECT_EQ(ReadInt64(writer.bytes, 4), c.pathID) << c.name;

        Holder back;
        ReadVisitor reader(writer.bytes, c.flags);
        back.Transfer(reader);
        EXPECT_EQ(back.target.GetInstanceID(), c.id) << c.name;
    }

    WriteVisitor writer;
    Holder holder;
    holder.Transfer(writer);
    // The reference itself is the first entry, followed by its two members.
    ASSERT_EQ(writer.fields.size(), 3u);
    EXPECT_EQ(writer.fields[0].typeName, "PPtr<TestObject>");
    EXPECT_EQ(writer.fields[1].name, "m_FileID");
    EXPECT_EQ(writer.fields[1].typeName, "int");
    EXPECT_EQ(writer.fields[1].metaFlags, 0x800001u);
    EXPECT_EQ(writer.fields[2].name, "m_PathID");
    EXPECT_EQ(writer.fields[2].typeName, "SInt64");
    EXPECT_EQ(writer.fields[2].metaFlags, 0x800001u);
}

TEST(PPtrTransfer, PathIdZeroReadsAsNullWhateverTheFileId)
{
    FakePersistentManager files;
    files.SetCurrentFile("level1");
    files.AddExternalFile("other");
    std::vector<uint8_t> bytes(12, 0);
    const int32_t fileID = 1;
    std::memcpy(bytes.data(), &fileID, 4);
    Holder holder;
    // Starts with a non-null id, so that a read which left the field untouched would not pass as
    // null.
    holder.target.SetInstanceID(-2);
    ReadVisitor reader(bytes, kReadWriteFromSerializedFile);
    holder.Transfer(reader);
    EXPECT_EQ(holder.target.GetInstanceID(), 0);
}

TEST(PPtrTransfer, RemapPassReplacesTheId)
{
    Holder holder;
    holder.target.SetInstanceID(-20);
    uint32_t seenFlags = 0;
    // Changes just the id -20 and returns others as they are. It also records the flags passed in,
    // which match those of the two written id fields.
    auto remap = [&](int32_t id, uint32_t flags) {
        seenFlags = flags;
        return id == -20 ? -30 : id;
    };
    testtransfer::RemapVisitor<decltype(remap)> visitor(remap);
    holder.Transfer(visitor);
    EXPECT_EQ(holder.target.GetInstanceID(), -30);
    EXPECT_EQ(seenFlags, 0x800001u);
}

}  // namespace PPtrTestsFile
