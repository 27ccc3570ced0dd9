/*
 * Tests the serialized file writer and reader against each other. Most tests set the writer
 * options, build a file in memory, in some cases change bytes of it, and open it with
 * OpenFromBytes; they then check the result code, the tables, the objects read back or the logged
 * messages. Tests that damage files rely on the fixed header offsets and on the header being
 * big-endian whatever the byte order of the rest. An opened file belongs to the test, which
 * releases it when done.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/Tests/SerializedFileTestSupport.h"

namespace
{
struct FormatCase
{
    uint32_t version;
    bool bigEndian;
    bool typeTrees;
};

// Label for failure output: version 17, big-endian, with trees gives "v17 big trees".
std::string CaseName(const FormatCase& c)
{
    return "v" + std::to_string(c.version) + (c.bigEndian ? " big" : " little") + (c.typeTrees ? " trees" : "");
}

uint32_t GetBE(const std::vector<uint8_t>& b, size_t at)
{
    // The bytes are widened to uint32_t before shifting, because a uint8_t would be promoted to
    // int and a shift by 24 could reach its sign bit. The caller makes sure that four bytes exist
    // at the offset.
    return ((uint32_t)b[at] << 24) | ((uint32_t)b[at + 1] << 16) | ((uint32_t)b[at + 2] << 8) | b[at + 3];
}

void PutBE(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // The inverse of GetBE: 0x7FFFFFF0 is stored as 7F FF FF F0. It overwrites four bytes and
    // never grows the vector.
    b[at] = (uint8_t)(v >> 24);
    b[at + 1] = (uint8_t)(v >> 16);
    b[at + 2] = (uint8_t)(v >> 8);
    b[at + 3] = (uint8_t)v;
}

TEST(SerializedFileWriter, EveryVersionAndByteOrderLoadsWithItsTablesAndObjects)
{
    // The versions sit on both sides of layout changes: 8 keeps its metadata at the end of the
    // file and 9 behind the header, while 17 no longer stores script index and stripped flag per
    // object as 15 and 16 do.
    const FormatCase cases[] = {
        {8, false, true},   {8, true, true},   {9, false, true},   {9, true, true},
        {15, false, true},  {15, true, true},  {15, false, false}, {16, false, true},
        {16, true, true},   {16, false, false}, {17, false, true},  {17, true, true},
        {17, false, false},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(CaseName(c));
        SerializedFileWriterOptions options;
        options.version = c.version;
        options.bigEndian = c.bigEndian;
        options.typeTrees = c.typeTrees;
        const std::vector<uint8_t> bytes = MakeSampleWriter(options).Write();

        // Created after the file was written, so it records only what opening and reading log.
        SFLogCapture log;
        // None of the result codes expected in these tests is -3, so a result that was never set
        // fails the check.
        int result = -3;
        SerializedFile* file = OpenFromBytes(bytes, &result);
        ASSERT_EQ(result, 0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(log.Errors(), 0);
        EXPECT_EQ(file->GetFormatVersion(), c.version);
        EXPECT_EQ(file->IsBigEndian(), c.bigEndian);
        EXPECT_EQ(file->HasTypeTrees(), c.typeTrees);
        EXPECT_EQ(file->GetTargetPlatform(), 9);

        ASSERT_EQ(file->GetObjects().size(), 3u);
        EXPECT_EQ(file->GetObjects()[0].pathID, 1);
        EXPECT_EQ(file->GetObjects()[1].pathID, 2);
        EXPECT_EQ(file->GetObjects()[2].pathID, 10);
        EXPECT_EQ(file->GetEngineTypeForObject(file->GetObjects()[0]), SFTestManager::GetTypeStatic());
        EXPECT_EQ(file->GetEngineTypeForObject(file->GetObjects()[1]), SFTestAsset::GetTypeStatic());
        // Id 5 falls between the stored ids 2 and 10, so the lookup must not settle for a
        // neighbour.
        EXPECT_EQ(file->FindObject(5), nullptr);
        ASSERT_EQ(file->GetExternalCount(), 1u);
        EXPECT_STREQ(file->GetExternals()[0].pathName.c_str(), "library/other.assets");
        EXPECT_EQ(file->GetExternals()[0].guid[3], 4u);
        EXPECT_EQ(file->GetExternals()[0].type, 3);
        // Version 8 and 9 files have no script reference list of their own; before version 11 the
        // references come from the object data.
        if (c.version >= 11)
        {
            ASSERT_EQ(file->GetScriptReferences().size(), 1u);
            EXPECT_EQ(file->GetScriptReferences()[0].fileIndex, 1);
            EXPECT_EQ(file->GetScriptReferences()[0].localIdentifier, 11500);
        }
        if (c.version < 9)
        {
            EXPECT_EQ(file->GetObjects()[0].byteStart, 24u) << "absolute byte starts, behind the header";
        }

        SFTestAsset* asset = CreateObjectOfType<SFTestAsset>();
        file->ReadObject(2, 0, true, *asset, nullptr, nullptr);
        // Comes out right for big-endian files only if the writer swapped the data and the reader
        // swapped it back.
        EXPECT_EQ(asset->value, 0x01020304);
        EXPECT_EQ(asset->small, -2);
        EXPECT_STREQ(asset->text.c_str(), "hello");
        EXPECT_EQ(asset->numbers, (std::vector<int32_t>{5, -1, 70000}));
        EXPECT_EQ(asset->ratio, 0.25);
        EXPECT_TRUE(asset->IsPersistent());
        DestroySingleObject(asset);
        // The log is still recording, so this second check also covers ReadObject.
        EXPECT_EQ(log.Errors(), 0);
        file->Release();
    }
}

TEST(SerializedFileWriter, BigEndianObjectDataIsSwappedFieldByField)
{
    TypeTree tree;
    SFTestManager* manager = CreateObjectOfType<SFTestManager>();
    GenerateObjectTypeTree(*manager, tree, 1);
    DestroySingleObject(manager);
    // The root and its single field m_Level, a 4-byte integer.
    ASSERT_EQ(tree.NodeCount(), 2u);
    EXPECT_STREQ(tree.Root().Type(), "SFTestManager");
    EXPECT_STREQ(tree.Root().FirstChild().Name(), "m_Level");

    uint8_t data[4] = {1, 2, 3, 4};
    // The whole array is one leaf, so {1, 2, 3, 4} becomes {4, 3, 2, 1}.
    ASSERT_TRUE(SwapObjectDataByTypeTree(tree, data, 4));
    EXPECT_EQ(data[0], 4);
    EXPECT_EQ(data[3], 1);
    // The tree describes exactly 4 bytes; a size of 3 or 5 is refused rather than swapped in part.
    EXPECT_FALSE(SwapObjectDataByTypeTree(tree, data, 3)) << "data shorter than the tree";
    EXPECT_FALSE(SwapObjectDataByTypeTree(tree, data, 5)) << "data longer than the tree";
}

TEST(SerializedFileWriter, HeaderIsBigEndianWithMetadataBehindItFromVersionNine)
{
    SerializedFileWriterOptions options;
    options.version = 17;
    const std::vector<uint8_t> bytes = MakeSampleWriter(options).Write();
    EXPECT_EQ(GetBE(bytes, SerializedFileWriter::kVersionOffset), 17u);
    EXPECT_EQ(GetBE(bytes, SerializedFileWriter::kFileSizeOffset), bytes.size());
    // 16 is the default data alignment of the options.
    EXPECT_EQ(GetBE(bytes, SerializedFileWriter::kDataOffsetOffset) % 16, 0u);
    // The metadata starts at byte 20 with the engine version. Comparing 9 bytes covers its 8
    // characters and the terminating zero.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 20, "6.4.24f1", 9));

    options.version = 8;
    const std::vector<uint8_t> old = MakeSampleWriter(options).Write();
    const uint32_t metadataSize = GetBE(old, SerializedFileWriter::kMetadataSizeOffset);
    // In version 8 the metadata is the tail of the file, so its start is the file size minus the
    // metadata size. Its first byte is the byte order, 0 for little-endian, which moves the
    // version text one byte further.
    EXPECT_EQ(old[old.size() - metadataSize], 0) << "endianness byte in front of the trailing metadata";
    EXPECT_EQ(0, std::memcmp(old.data() + old.size() - metadataSize + 1, "6.4.24f1", 9));
}

// Damaged files: each is a good file with one fault, and each logs its text.
struct DamageCase
{
    const char* name;
    uint32_t version;
    bool typeTrees;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*damage)(std::vector<uint8_t>&);
    int expectedResult;
    const char* message;
};

// 'MemoryStream' is the name under which the in-memory reader appears in messages.
const char* kUnknown = "Unknown error occurred while loading 'MemoryStream'.";

TEST(SerializedFileReader, DamagedFilesAreRefusedWithTheirMessages)
{
    // The offsets used below: 0 metadata size, 4 file size, 8 version, 12 data offset, 16 byte
    // order, 20 start of the metadata. With the 8-character version text, 20 + 7 is its last
    // character, so '2' turns 6.4.24f1 into 6.4.24f2. 20 + 9 is just behind the terminating zero,
    // the low byte of the target platform, which changes from 9 to 13.
    const DamageCase cases[] = {
        {"truncated", 17, true, [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, -1, kUnknown},
        {"shorter than a header", 17, true, [](std::vector<uint8_t>& b) { b.resize(19); }, -1, kUnknown},
        {"version 1", 17, true, [](std::vector<uint8_t>& b) { PutBE(b, 8, 1); }, -1, kUnknown},
        {"version 18", 17, true, [](std::vector<uint8_t>& b) { PutBE(b, 8, 18); }, 1,
         "Failed to load 'MemoryStream' because it was serialized with a newer version of Vezoz. (Has a higher "
         "SerializedFile version)"},
        {"byte-order byte 2", 17, true, [](std::vector<uint8_t>& b) { b[16] = 2; }, -1, kUnknown},
        {"old file byte-order byte 2", 8, true,
         [](std::vector<uint8_t>& b) { b[b.size() - GetBE(b, 0)] = 2; }, -1, kUnknown},
        {"extra metadata byte", 17, true,
         [](std::vector<uint8_t>& b) {
             // Inserts a zero right behind the metadata and raises metadata size, data offset and
             // file size by one. The header therefore still agrees with the file, and the only
             // fault left is a metadata byte that no table accounts for.
             const uint32_t size = GetBE(b, 0);
             b.insert(b.begin() + 20 + size, 0);
             PutBE(b, 0, size + 1);
             PutBE(b, 12, GetBE(b, 12) + 1);
             // Runs after the insert, so size() already includes the new byte.
             PutBE(b, 4, (uint32_t)b.size());
         },
         -1, kUnknown},
        {"metadata one byte short", 17, true, [](std::vector<uint8_t>& b) { PutBE(b, 0, GetBE(b, 0) - 1); }, -1, kUnknown},
        {"metadata past the file", 17, true, [](std::vector<uint8_t>& b) { PutBE(b, 0, 0x7FFFFFF0u); }, -1, kUnknown},
        {"data offset past the file size", 17, true, [](std::vector<uint8_t>& b) { PutBE(b, 12, (uint32_t)b.size() + 1); },
         -1, kUnknown},
        {"wrong version text", 17, false, [](std::vector<uint8_t>& b) { b[20 + 7] = '2'; }, -1,
         "Invalid serialized file version. File: \"MemoryStream\". Expected version: 6.4.24f1. Actual version: 6.4.24f2."},
        {"unterminated version text", 17, false,
         [](std::vector<uint8_t>& b) {
             // Replaces each zero byte from the metadata start to the end of the file, so a search
             // for the end of the text finds none.
             for (size_t i = 20; i < b.size(); ++i)
                 if (b[i] == 0)
                     b[i] = 'x';
         },
         -1, kUnknown},
        {"build target 13", 17, true, [](std::vector<uint8_t>& b) { b[20 + 9] = 13; }, -1,
         "The file can not be loaded because it was created for another build target that is not compatible with this "
         "platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's "
         "Build target is: 13\n"},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriterOptions options;
        options.version = c.version;
        options.typeTrees = c.typeTrees;
        // Built anew for each case, so one damage does not carry over into the next.
        std::vector<uint8_t> bytes = MakeSampleWriter(options).Write();
        c.damage(bytes);
        SFLogCapture log;
        // Starts at the success value, so a result that is never set fails too: the cases expect
        // -1 or 1.
        int result = 0;
        SerializedFile* file = OpenFromBytes(bytes, &result);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_TRUE(log.Has(c.message)) << (log.entries.empty() ? "nothing logged" : log.entries.back().message);
        // Refusals with -1 log the general message as well, also when they have a specific one.
        // The newer version returns 1 and is checked for its own message only.
        if (c.expectedResult == -1)
        {
            EXPECT_TRUE(log.Has(kUnknown));
        }
    }
}

TEST(SerializedFileReader, VersionTextRules)
{
    struct Case
    {
        const char* text;
        uint32_t fileOptions;
        bool loads;
    };
    // With a line break in the text, the part behind it decides: 2 loads and 3 does not, whatever
    // stands in front. Without one the text has to match exactly, so a capital F is refused. The
    // builtin resources option lets a different version pass.
    const Case cases[] = {
        {"6.4.24f1", 0, true},
        {"anything\n2", 0, true},
        {"anything\n3", 0, false},
        {"6.4.24F1", 0, false},
        {"5.0.0f1", kSerializedFileBuiltinResources, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SerializedFileWriterOptions options;
        options.typeTrees = false;
        options.engineVersion = c.text;
        SFLogCapture log;
        int result = 0;
        SerializedFile* file = OpenFromBytes(MakeSampleWriter(options).Write(), &result, c.fileOptions);
        // A refusal may have any non-zero code here; only loading or not loading is compared.
        EXPECT_EQ(result == 0, c.loads);
        if (file)
            file->Release();
    }
    // An empty object table is never checked.
    SerializedFileWriterOptions options;
    options.typeTrees = false;
    options.engineVersion = "1.0";
    SerializedFileWriter empty(options);
    empty.AddType(kSFTestAssetClassID, nullptr);
    int result = -3;
    SerializedFile* file = OpenFromBytes(empty.Write(), &result);
    EXPECT_EQ(result, 0);
    if (file)
        file->Release();
}

TEST(SerializedFileReader, TypeListRules)
{
    SFLogCapture log;
    for (uint32_t version : {15u, 17u})
    {
        SerializedFileWriterOptions options;
        options.version = version;
        options.typeTrees = false;
        // Neither types nor objects are added. Version 15 refuses such a file with a message,
        // version 17 opens it.
        SerializedFileWriter writer(options);
        int result = 0;
        SerializedFile* file = OpenFromBytes(writer.Write(), &result);
        if (version == 15)
        {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(log.Has("Unable to load type information from this file."));
        }
        else
        {
            EXPECT_EQ(result, 0) << "an empty type list is allowed from version 16";
            file->Release();
        }
    }
}

TEST(SerializedFileReader, ObjectTableRules)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        void (*fill)(SerializedFileWriter&);
        int result;
        // Null when only the result code is checked.
        const char* message;
    };
    // Static, so the lambdas can use it without a capture and still convert to function pointers.
    static const int32_t kData[3] = {1, 2, 3};
    const Case cases[] = {
        {"descending path ids", 17,
         [](SerializedFileWriter& w) {
             // The writer stores objects in the order they are added, so the wrong order reaches
             // the file and the reader has to notice it. The next case does the same with an equal
             // id.
             const int t = w.AddType(kSFTestManagerClassID, nullptr);
             w.AddObject(5, t, kData, 4);
             w.AddObject(3, t, kData, 4);
         },
         -1, nullptr},
        {"duplicate path ids", 17,
         [](SerializedFileWriter& w) {
             const int t = w.AddType(kSFTestManagerClassID, nullptr);
             w.AddObject(5, t, kData, 4);
             w.AddObject(5, t, kData, 4);
         },
         -1, nullptr},
        {"stripped flags differ", 16,
         [](SerializedFileWriter& w) {
             // Both objects share one type entry but carry stripped flags 0 and 1. This needs
             // version 16, because from 17 on the flag is not stored per object.
             const int t = w.AddType(kSFTestManagerClassID, nullptr);
             w.AddObject(1, t, kData, 4, -1, 0);
             w.AddObject(2, t, kData, 4, -1, 1);
         },
         -1, "Invalid serialized file. File: \"MemoryStream\""},
        {"script index out of the list", 17,
         [](SerializedFileWriter& w) {
             // The type names script reference 4, while the file lists no script references at
             // all.
             const int t = w.AddType(kSFTestManagerClassID, nullptr, false, 4);
             w.AddObject(1, t, kData, 4);
         },
         -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriterOptions options;
        options.version = c.version;
        options.typeTrees = false;
        SerializedFileWriter writer(options);
        c.fill(writer);
        SFLogCapture log;
        int result = 0;
        SerializedFile* file = OpenFromBytes(writer.Write(), &result);
        EXPECT_EQ(result, c.result);
        if (c.message)
        {
            EXPECT_TRUE(log.Has(c.message));
        }
        if (file)
            file->Release();
    }

    // A type index beyond the type list (version 16 stores indices).
    SerializedFileWriterOptions options;
    options.version = 17;
    options.typeTrees = false;
    SerializedFileWriter writer(options);
    const int t = writer.AddType(kSFTestManagerClassID, nullptr);
    writer.AddObject(1, t, kData, 4);
    std::vector<uint8_t> bytes = writer.Write();
    // Behind the object's type field: the script count, the external count
    // and the empty user text.
    const uint32_t metadataSize = GetBE(bytes, 0);
    // Counts back from the end of the metadata: 4 bytes type field, 4 script count, 4 external
    // count and 1 for the empty user text, 13 in all. This holds only while the file has no script
    // references, externals or user text, and while this object is the last in the table.
    const size_t typeField = 20 + metadataSize - (4 + 4 + 4 + 1);
    // Confirms the computed offset: the only type has index 0.
    ASSERT_EQ(bytes[typeField], 0);
    // The low byte of a little-endian field, so the index becomes 7 while the list has one entry.
    bytes[typeField] = 7;
    int result = 0;
    SFLogCapture log;
    EXPECT_EQ(OpenFromBytes(bytes, &result), nullptr);
    EXPECT_EQ(result, -1);

    // An object passing the end of the data.
    std::vector<uint8_t> good = writer.Write();
    // The object's size is the 4-byte field in front of its type. Write() leaves the writer
    // unchanged, so the file above is an undamaged one with the same offsets.
    const size_t sizeField = typeField - 4;
    // Zero is the same in both byte orders, so this clears the field before the low byte is set.
    // The object then claims 240 bytes where 4 are stored.
    PutBE(good, sizeField, 0);
    good[sizeField] = 0xF0;  // little-endian size 240
    EXPECT_EQ(OpenFromBytes(good, &result), nullptr);
    EXPECT_EQ(result, -1);
}

TEST(SerializedFileReader, VersionSixteenScriptIndicesSplitTypeEntries)
{
    SerializedFileWriterOptions options;
    options.version = 16;
    options.typeTrees = false;
    SerializedFileWriter writer(options);
    writer.AddScriptReference(0, 100);
    writer.AddScriptReference(0, 200);
    static const int32_t kData = 9;
    // One type entry is written, but the two objects use it with script indices 0 and 1. The
    // reader makes an entry for each script, so the file has two types once it is open.
    const int t = writer.AddType(kSFTestManagerClassID, nullptr);
    writer.AddObject(1, t, &kData, 4, 0);
    writer.AddObject(2, t, &kData, 4, 1);
    int result = -3;
    SerializedFile* file = OpenFromBytes(writer.Write(), &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(file->GetTypes().size(), 2u);
    EXPECT_EQ(file->GetObjects()[0].typeIndex, 0u);
    EXPECT_EQ(file->GetObjects()[1].typeIndex, 1u);
    EXPECT_EQ(file->GetTypes()[0].scriptReferenceIndex, 0);
    EXPECT_EQ(file->GetTypes()[1].scriptReferenceIndex, 1);
    file->Release();
}

TEST(SerializedFileReader, SizeMismatchNamesTheClass)
{
    SerializedFileWriterOptions options;
    options.typeTrees = false;
    SerializedFileWriter writer(options);
    static const int32_t kData[3] = {1, 2, 3};
    // Three integers are stored for a class that reads one. Without type trees the reader has no
    // stored layout to follow and notices the difference only by the byte count.
    writer.AddObject(1, writer.AddType(kSFTestManagerClassID, nullptr), kData, 12);
    int result = -3;
    SerializedFile* file = OpenFromBytes(writer.Write(), &result);
    ASSERT_EQ(result, 0);
    SFTestManager* manager = CreateObjectOfType<SFTestManager>();
    SFLogCapture log;
    file->ReadObject(1, 0, true, *manager, nullptr, nullptr);
    // The mismatch is reported, yet the field that was read keeps its value, the first of the
    // three integers.
    EXPECT_EQ(manager->level, 1);
    EXPECT_TRUE(log.Has("Mismatched serialization in the builtin class 'SFTestManager'. (Read 4 bytes but expected 12 bytes)"));
    DestroySingleObject(manager);
    file->Release();
}
} // namespace

namespace
{
// The script-holding host of files before version 11: its script reference
// is read from the object data through the stored tree. References of those
// files store 32-bit path ids.
struct OldScriptPPtr
{
    int32_t m_FileID = 0;
    int32_t m_PathID = 0;
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FileID);
        TRANSFER(m_PathID);
    }
};

struct ScriptHost
{
    int32_t m_Enabled = 1;
    // The reader finds the reference by this name in the stored tree; a tree without "m_Script" is
    // refused, as the end of the test below shows.
    OldScriptPPtr m_Script;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Enabled);
        TRANSFER(m_Script);
    }
};

TEST(SerializedFileReader, OldScriptReferencesComeFromTheObjectData)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big" : "little");
        ScriptHost host;
        TypeTree tree;
        // The value serves only to describe the layout; the object data is given separately
        // further down.
        BuildTypeTreeForValue(host, "MonoBehaviour", tree);
        SerializedFileWriterOptions options;
        options.version = 10;
        options.bigEndian = big;
        SerializedFileWriter writer(options);
        const int type = writer.AddType(114, &tree);
        // m_Enabled, then the reference: file id 1, path id 500.
        const int32_t data[3] = {1, 1, 500};
        // The data is in machine byte order in both passes. For the big-endian file the writer
        // swaps it through the tree, so the reader has to get 1 and 500 back from either form.
        writer.AddObject(1, type, data, sizeof(data));
        writer.AddObject(2, type, data, sizeof(data));
        int result = -3;
        SerializedFile* file = OpenFromBytes(writer.Write(), &result);
        ASSERT_EQ(result, 0);
        ASSERT_EQ(file->GetScriptReferences().size(), 1u) << "the same reference is listed once";
        EXPECT_EQ(file->GetScriptReferences()[0].fileIndex, 1);
        EXPECT_EQ(file->GetScriptReferences()[0].localIdentifier, 500);
        // The type entry ends up pointing at the one reference in the list, as a newer file would
        // state directly.
        EXPECT_EQ(file->GetTypes()[file->GetObjects()[0].typeIndex].scriptReferenceIndex, 0);
        file->Release();
    }

    // A host type whose tree has no "m_Script" cannot be read.
    TypeTree bare;
    SFTestManager* manager = CreateObjectOfType<SFTestManager>();
    // This tree has the single field m_Level, so it offers no script reference when stored under
    // the host's class id.
    GenerateObjectTypeTree(*manager, bare, 1);
    DestroySingleObject(manager);
    SerializedFileWriterOptions options;
    options.version = 10;
    SerializedFileWriter writer(options);
    const int32_t data = 0;
    writer.AddObject(1, writer.AddType(114, &bare), &data, 4);
    SFLogCapture log;
    int result = 0;
    EXPECT_EQ(OpenFromBytes(writer.Write(), &result), nullptr);
    EXPECT_TRUE(log.Has("Script extraction failure"));
}

TEST(SerializedFileReader, SizeMismatchMessagesByKindOfClass)
{
    SFLogCapture log;
    // The stored size comes first and the number of bytes read second. The three calls cover no
    // type at all, a type id without a known class, and a registered class; the last one reads
    // more than was stored instead of less.
    ReportObjectSizeMismatch(nullptr, 12, 8, nullptr);
    ReportObjectSizeMismatch(GetOrCreateByPersistentTypeID(31077), 12, 8, nullptr);
    ReportObjectSizeMismatch(SFTestAsset::GetTypeStatic(), 12, 16, nullptr);
    EXPECT_TRUE(log.Has("Mismatched serialization in an unknown class. (Read 8 bytes but expected 12 bytes)"));
    EXPECT_TRUE(log.Has("Mismatched serialization in the unknown class with type id '31077'. (Read 8 bytes but expected 12 bytes)"));
    EXPECT_TRUE(log.Has("Mismatched serialization in the builtin class 'SFTestAsset'. (Read 16 bytes but expected 12 bytes)"));
}

TEST(SerializedFileReader, BuiltinResourceObjectsAreHidden)
{
    SerializedFileWriterOptions options;
    options.typeTrees = false;
    // This text would be refused in an ordinary file without type trees; the builtin resources
    // option lets it through.
    options.engineVersion = "other";
    int result = -3;
    SerializedFile* file = OpenFromBytes(MakeSampleWriter(options).Write(), &result, kSerializedFileBuiltinResources);
    ASSERT_EQ(result, 0);
    SFTestManager* manager = CreateObjectOfType<SFTestManager>();
    file->ReadObject(1, 0, true, *manager, nullptr, nullptr);
    EXPECT_EQ(manager->level, 3);
    // Reading from such a file sets the six low bits of the hide flags, in addition to filling the
    // fields.
    EXPECT_EQ(manager->GetHideFlags(), 0x3Fu);
    DestroySingleObject(manager);
    file->Release();
}
} // namespace

namespace
{
// A source that claims a length the reader must refuse before reading.
class HugeSource : public CacheReaderBase
{
public:
    // No read ever succeeds, so the test can pass only if the length alone leads to the refusal.
    bool DirectRead(void*, uint64_t, uint64_t) override { return false; }
    bool LockBlock(int32_t, uint8_t*& begin, uint8_t*& end) override
    {
        begin = end = nullptr;
        return false;
    }
    void UnlockBlock(int32_t) override {}
    uint64_t BlockSize() const override { return 256; }
    core::string PathName() const override { return "huge"; }
    // One byte less than 4 GB, the largest value of 32 bits, and already too large.
    uint64_t FileLength() const override { return 0xFFFFFFFFull; }
};

TEST(SerializedFileReader, FilesOfFourGigabytesAreTooLarge)
{
    SFLogCapture log;
    SerializedFile* file = CreateSerializedFile(kMemSerialization);
    void* memory = AllocateWithLabel(sizeof(HugeSource), kMemSerialization, alignof(HugeSource));
    // The file takes over the source, as it does in OpenFromBytes. Calling the file directly means
    // that the test has to release it after the refusal as well.
    EXPECT_EQ(file->InitializeReadFromSource(new (memory) HugeSource(), nullptr, 0, 0, -1), 2);
    file->Release();
    // Exactly one message: the refusal ends the attempt before a failed read could log another.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].message.find("(4294967295 bytes) exceeds maximum. File name: 'huge'."), std::string::npos)
        << log.entries[0].message;
}
} // namespace

namespace
{
// An earlier layout of SFTestManager with a field in front of m_Level.
struct OlderManagerLayout
{
    // Moves m_Level from offset 0 to offset 4, so data in this layout cannot be read with the
    // fields of the current class.
    int32_t m_Extra = 0;
    int32_t m_Level = 0;
    static const char* GetTypeString() { return "SFTestManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Extra);
        TRANSFER(m_Level);
    }
};

TEST(SerializedFileReader, ADifferentStoredLayoutIsReadThroughTheStoredTree)
{
    OlderManagerLayout older;
    TypeTree tree;
    BuildTypeTreeForValue(older, "SFTestManager", tree);
    SerializedFileWriter writer;
    // 99 belongs to m_Extra and 8 to m_Level. A plain binary read would put 99 into level.
    const int32_t data[2] = {99, 8};
    writer.AddObject(1, writer.AddType(kSFTestManagerClassID, &tree), data, sizeof(data));
    int result = -3;
    SerializedFile* file = OpenFromBytes(writer.Write(), &result);
    ASSERT_EQ(result, 0);
    SFTestManager* manager = CreateObjectOfType<SFTestManager>();
    bool throughTree = false;
    const TypeTree* stored = nullptr;
    SFLogCapture log;
    file->ReadObject(1, 0, true, *manager, &stored, &throughTree);
    EXPECT_TRUE(throughTree);
    // The returned tree is the one held by the file's type entry, not a copy.
    EXPECT_EQ(stored, file->GetTypes()[0].typeTree);
    // 1 marks a stored layout that differs from the build's; the second file below gives 0 for an
    // equal one.
    EXPECT_EQ(file->GetTypes()[0].layoutCheckResult, 1);
    EXPECT_EQ(manager->level, 8);
    EXPECT_EQ(log.Errors(), 0);

    // The build's own layout takes the plain binary read.
    SerializedFileWriter same;
    SFTestManager* source = CreateObjectOfType<SFTestManager>();
    source->level = 6;
    same.AddObject(1, *source);
    DestroySingleObject(source);
    SerializedFile* plain = OpenFromBytes(same.Write(), &result);
    ASSERT_EQ(result, 0);
    // throughTree is still true from the first read and level is still 8, so the checks below show
    // that this read set both.
    plain->ReadObject(1, 0, true, *manager, nullptr, &throughTree);
    EXPECT_FALSE(throughTree);
    EXPECT_EQ(plain->GetTypes()[0].layoutCheckResult, 0);
    EXPECT_EQ(manager->level, 6);
    DestroySingleObject(manager);
    plain->Release();
    file->Release();
}
} // namespace

namespace
{
TEST(SerializedFileWriter, EveryAcceptedVersionRoundTrips)
{
    // The full range the reader accepts: versions 1 and 18 are refused in the damage test. Without
    // version 3 this makes 15 versions in two byte orders, 30 files, all with type trees by
    // default.
    for (uint32_t version = 2; version <= 17; ++version)
        for (bool big : {false, true})
        {
            // Format 3 trees carry no meta flags, so padded data cannot be described.
            if (version == 3)
                continue;
            SCOPED_TRACE("v" + std::to_string(version) + (big ? " big" : " little"));
            SerializedFileWriterOptions options;
            options.version = version;
            options.bigEndian = big;
            int result = -3;
            SerializedFile* file = OpenFromBytes(MakeSampleWriter(options).Write(), &result);
            ASSERT_EQ(result, 0);
            ASSERT_EQ(file->GetObjects().size(), 3u);
            EXPECT_STREQ(file->GetExternals()[0].pathName.c_str(), "library/other.assets");
            SFTestAsset* asset = CreateObjectOfType<SFTestAsset>();
            file->ReadObject(2, 0, true, *asset, nullptr, nullptr);
            EXPECT_STREQ(asset->text.c_str(), "hello");
            EXPECT_EQ(asset->numbers.size(), 3u);
            DestroySingleObject(asset);
            file->Release();
        }
}
} // namespace
