/*
 * Checks the tag manager's built-in names, its duplicate handling and its reading of stored data,
 * using test visitors in place of the real serializer. Stored data is either written by a manager
 * itself or assembled field by field with StoredData, then passed to Transfer through a
 * ReadVisitor that carries the format version. Afterwards the tests query names and numbers in
 * both directions. Each fixture test starts with a newly created manager, so expected values
 * always build on the built-in entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/Tests/TestTransfer.h"

// This file's own names: its test program compiles as one unit.
namespace TagManagerTestsFile
{

using testtransfer::ReadVisitor;
using testtransfer::WriteVisitor;

namespace
{
    // Builds stored data field by field with the test writer.
    struct StoredData
    {
        WriteVisitor writer;
        // Taking the value by copy lets callers pass temporaries, since inside the function it is
        // a named variable. Returning the builder allows calls to be chained.
        template<class T>
        StoredData& Field(const char* name, T value)
        {
            writer.Transfer(value, name);
            return *this;
        }
        // Returns a reference to the writer's own map, keyed by field name, so a test can present
        // data with some fields left out.
        std::map<std::string, std::vector<uint8_t> >& Fields() { return writer.topLevel; }
    };

    // The position in the list becomes the layer index or the tag's place, so empty strings serve
    // as fillers.
    dynamic_array<core::string> Strings(std::initializer_list<const char*> texts)
    {
        dynamic_array<core::string> result;
        for (const char* t : texts)
            result.push_back(core::string(t));
        return result;
    }

    SortingLayerEntry Layer(const char* name, uint32_t id)
    {
        SortingLayerEntry entry;
        entry.name = name;
        entry.uniqueID = id;
        return entry;
    }

    class TagManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { tags = CreateObjectOfType<TagManager>(); }
        // The manager comes from CreateObjectOfType and is released through its counterpart, not
        // with delete.
        void TearDown() override { DestroySingleObject(tags); }
        TagManager* tags = nullptr;
    };
}

TEST_F(TagManagerTest, BuiltInTagsAndLayersAfterConstruction)
{
    const struct { const char* name; int32_t tag; } tagCases[] = {
        {"Untagged", 0}, {"Respawn", 1}, {"Finish", 2}, {"EditorOnly", 3}, {"MainCamera", 5}, {"Player", 6},
        {"GameController", 7}, {"Enemy", -1},
    };
    for (const auto& c : tagCases)
        EXPECT_EQ(tags->TagFromName(c.name), c.tag) << c.name;
    // Number 4 is a gap among the built-in tags: it gives an empty name, whereas an unknown name
    // gives -1.
    EXPECT_EQ(tags->TagToName(4), core::string(""));
    const struct { const char* name; int32_t layer; } layerCases[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}, {"Ground", -1},
    };
    for (const auto& c : layerCases)
        EXPECT_EQ(tags->LayerFromName(c.name), c.layer) << c.name;
    EXPECT_EQ(tags->GetLayerName(3), core::string(""));
    EXPECT_EQ(tags->GetLayerName(4), core::string("Water"));
    EXPECT_TRUE(tags->HasClassFlag());
    EXPECT_STREQ(tags->GetName(), "TagManager");

    // Valid layers are 0 to 31. One index past either end returns an empty name and logs a
    // message, two in all.
    LogCapture log;
    EXPECT_EQ(tags->GetLayerName(32), core::string(""));
    EXPECT_EQ(tags->GetLayerName(-1), core::string(""));
    EXPECT_EQ(log.Count("Layer index out of bounds"), 2);

    ASSERT_EQ(tags->GetSortingLayers().size(), 1u);
    EXPECT_EQ(tags->GetSortingLayerName(0), core::string("Default"));
}

TEST_F(TagManagerTest, DuplicateRegistrationsAreLoggedAndTheFirstWins)
{
    LogCapture log;
    // Names and numbers are checked separately. Here the name is taken (Player is 6), while in the
    // next call the number is taken.
    tags->RegisterTag(9, "Player");
    tags->RegisterTag(6, "Hero");
    tags->RegisterLayer(4, "Lava");
    tags->RegisterLayer(9, "UI");
    EXPECT_EQ(log.Count("Default GameObject Tag: Player already registered"), 1);
    EXPECT_EQ(log.Count("Default GameObject Tag for name: Hero already registered"), 1);
    EXPECT_EQ(log.Count("Default GameObject BitMask for name: Lava already registered"), 1);
    EXPECT_EQ(log.Count("Default GameObject BitMask: UI already registered"), 1);
    for (const auto& e : log.entries)
    {
        // The messages carry the manager's instance id and are plain log entries, not errors.
        EXPECT_EQ(e.instanceID, tags->GetInstanceID());
        EXPECT_EQ(e.mode, (uint32_t)kLogModeLog);
    }
    EXPECT_EQ(tags->TagFromName("Player"), 6);
    EXPECT_EQ(tags->TagToName(6), core::string("Player"));
    EXPECT_EQ(tags->GetLayerName(4), core::string("Water"));
    EXPECT_EQ(tags->LayerFromName("UI"), 5);
    // Index 9 was free, so it does get the name, although looking up "UI" still leads to 5. The
    // first registration wins in each direction on its own.
    EXPECT_EQ(tags->GetLayerName(9), core::string("UI"));
}

TEST_F(TagManagerTest, RoundTripThroughBothReadForms)
{
    tags->RegisterTag(20000, "Enemy");
    // An empty tag between two named ones shows whether reading keeps its place or closes the gap.
    tags->RegisterTag(20001, "");
    tags->RegisterTag(20002, "Pickup");
    // Lies outside the range of user tags that gets stored, so it must be missing after reading.
    tags->RegisterTag(30001, "OutOfRange");
    tags->RegisterLayer(8, "Ground");
    tags->RegisterLayer(31, "Last");

    struct Case
    {
        const char* name;
        uint32_t flags;
        std::vector<std::string> tagsAfterRead;
    };
    // With flags 0 Pickup stays at 20002 behind the empty tag; with the serialized-file flag the
    // empty tag vanishes and Pickup moves up to 20001.
    const Case cases[] = {
        {"in-memory copy keeps empty tags", 0, {"Enemy", "", "Pickup"}},
        {"serialized file drops empty tags", kReadWriteFromSerializedFile, {"Enemy", "Pickup"}},
    };
    for (const Case& c : cases)
    {
        WriteVisitor writer(c.flags);
        tags->Transfer(writer);
        ASSERT_EQ(writer.fields[0].name, "tags");
        EXPECT_EQ(writer.fields[0].typeName, "vector");
        EXPECT_EQ(writer.version_, 2);
        ASSERT_EQ(writer.topLevel.count("layers"), 1u);
        ASSERT_EQ(writer.topLevel.count("m_SortingLayers"), 1u);

        // Form 0 reads the plain byte stream, which depends on field order; form 1 finds fields by
        // name and is given version 2 explicitly.
        for (int form = 0; form < 2; ++form)
        {
            // A new manager for each read, so nothing can be left over from the previous form.
            TagManager* copy = CreateObjectOfType<TagManager>();
            ReadVisitor binary(writer.bytes, c.flags);
            ReadVisitor keyed(writer.topLevel, 2, c.flags);
            if (form == 0)
                copy->Transfer(binary);
            else
                copy->Transfer(keyed);
            for (size_t i = 0; i < c.tagsAfterRead.size(); ++i)
                EXPECT_EQ(copy->TagToName(20000 + (int32_t)i), core::string(c.tagsAfterRead[i].c_str())) << c.name;
            // The number just past the expected tags must be empty, which proves that no extra tag
            // was read.
            EXPECT_EQ(copy->TagToName(20000 + (int32_t)c.tagsAfterRead.size()), core::string("")) << c.name;
            EXPECT_EQ(copy->TagFromName("OutOfRange"), -1) << c.name;
            EXPECT_EQ(copy->TagFromName("Player"), 6) << c.name;
            EXPECT_EQ(copy->LayerFromName("Ground"), 8) << c.name;
            EXPECT_EQ(copy->GetLayerName(31), core::string("Last")) << c.name;
            EXPECT_EQ(copy->GetLayerName(4), core::string("Water")) << c.name;
            DestroySingleObject(copy);
        }
    }
}

TEST_F(TagManagerTest, ReadsRenumberUserTagsAndNeverTakeBuiltInLayers)
{
    // "Lava" stands at index 3 and "Ground" at index 8. Layer 3 is reserved even though its
    // built-in name is empty, so only Ground may be taken over.
    dynamic_array<core::string> layers = Strings({"", "", "", "Lava", "", "", "", "", "Ground"});
    StoredData first;
    first.Field("tags", Strings({"Enemy", "Ally"})).Field("layers", layers);
    ReadVisitor firstRead(first.Fields(), 2);
    tags->Transfer(firstRead);
    EXPECT_EQ(tags->TagFromName("Enemy"), 20000);
    EXPECT_EQ(tags->TagFromName("Ally"), 20001);
    EXPECT_EQ(tags->GetLayerName(3), core::string(""));
    EXPECT_EQ(tags->LayerFromName("Lava"), -1);
    EXPECT_EQ(tags->GetLayerName(8), core::string("Ground"));

    // This data has one tag and no layers field. Boss takes over 20000 from Enemy, and the layer
    // from the first read disappears too.
    StoredData second;
    second.Field("tags", Strings({"Boss"}));
    ReadVisitor secondRead(second.Fields(), 2);
    tags->Transfer(secondRead);
    EXPECT_EQ(tags->TagFromName("Boss"), 20000);
    EXPECT_EQ(tags->TagFromName("Enemy"), -1);
    EXPECT_EQ(tags->GetLayerName(8), core::string(""));  // every read starts from the defaults
}

TEST_F(TagManagerTest, VersionOneLayersAreSeparateFields)
{
    StoredData stored;
    // In version 1 each layer has a field of its own. The "layers" array is added as a decoy: its
    // entry at index 9 must be ignored, and so must the built-in layer 3.
    stored.Field("Builtin Layer 3", core::string("Lava"))
        .Field("User Layer 8", core::string("Ground"))
        .Field("User Layer 12", core::string("Sky"))
        .Field("layers", Strings({"", "", "", "", "", "", "", "", "", "Ignored"}));
    ReadVisitor reader(stored.Fields(), 1);
    tags->Transfer(reader);
    EXPECT_EQ(tags->GetLayerName(3), core::string(""));
    EXPECT_EQ(tags->GetLayerName(8), core::string("Ground"));
    EXPECT_EQ(tags->GetLayerName(12), core::string("Sky"));
    EXPECT_EQ(tags->GetLayerName(9), core::string(""));
    // The data has no tags field, and the built-in tags are still there afterwards.
    EXPECT_EQ(tags->TagFromName("Untagged"), 0);
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromDefault)
{
    // Default is placed in the middle on purpose, so that layers exist on both sides of it.
    dynamic_array<SortingLayerEntry> layers;
    layers.push_back(Layer("Background", 5));
    layers.push_back(Layer("Default", 0));
    layers.push_back(Layer("Foreground", 7));
    StoredData stored;
    stored.Field("m_SortingLayers", layers);
    ReadVisitor reader(stored.Fields(), 2);
    tags->Transfer(reader);

    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 1);
    // A value is the layer's position minus that of Default: Background is 0 - 1 = -1 and
    // Foreground 2 - 1 = 1. An unknown id such as 99 gives 0, the same value as Default.
    const struct { uint32_t id; int32_t value; } values[] = {{5, -1}, {0, 0}, {7, 1}, {99, 0}};
    for (const auto& v : values)
        EXPECT_EQ(tags->GetSortingLayerValueFromUniqueID(v.id), v.value) << v.id;
    EXPECT_EQ(tags->GetSortingLayerName(-1), core::string("Background"));
    // Value 5 would be position 1 + 5 = 6 and value -2 position -1, both outside the three
    // entries.
    EXPECT_EQ(tags->GetSortingLayerName(5), core::string("<unknown layer>"));
    EXPECT_EQ(tags->GetSortingLayerName(-2), core::string("<unknown layer>"));
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromValue(1), 7u);
    // Failed lookups by value or name return 0, which is also Default's id.
    // IsSortingLayerUniqueIDValid is the call that tells a missing id from a present one.
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromValue(2), 0u);
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromName("Foreground"), 7u);
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromName(""), 0u);
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromName("Missing"), 0u);
    EXPECT_TRUE(tags->IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(tags->IsSortingLayerUniqueIDValid(5));
    EXPECT_FALSE(tags->IsSortingLayerUniqueIDValid(6));

    // The entries' field names.
    WriteVisitor writer;
    tags->Transfer(writer);
    std::vector<std::string> entryFields;
    // Depth 2 holds the members of the sorting layer entries, so the first two belong to the first
    // entry, in the order they are written.
    for (const auto& f : writer.fields)
        if (f.depth == 2)
            entryFields.push_back(f.name + ":" + f.typeName);
    ASSERT_GE(entryFields.size(), 2u);
    EXPECT_EQ(entryFields[0], "name:string");
    EXPECT_EQ(entryFields[1], "uniqueID:unsigned int");
}

TEST_F(TagManagerTest, DataWithoutDefaultGetsItAtTheFront)
{
    dynamic_array<SortingLayerEntry> layers;
    // Neither entry is named Default or has id 0, so the manager has to add that layer itself.
    layers.push_back(Layer("Back", 3));
    layers.push_back(Layer("Front", 4));
    StoredData stored;
    stored.Field("m_SortingLayers", layers);
    ReadVisitor reader(stored.Fields(), 2);
    tags->Transfer(reader);
    ASSERT_EQ(tags->GetSortingLayers().size(), 3u);
    EXPECT_EQ(tags->GetSortingLayers()[0].name, core::string("Default"));
    EXPECT_EQ(tags->GetSortingLayers()[0].uniqueID, 0u);
    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 0);
    // With Default inserted at position 0, the layer with id 4 moves from position 1 to 2, and its
    // value becomes 2 - 0 = 2.
    EXPECT_EQ(tags->GetSortingLayerValueFromUniqueID(4), 2);
}

}  // namespace TagManagerTestsFile
