/*
 * Tests the bundle object by itself, without files or a manager: its defaults, its stored layout,
 * the reading of older layouts, and its path and preload lookups. Bundles are filled by hand, then
 * written to a memory buffer and read into a second bundle, either directly or through a type
 * tree. Lookups depend on tables derived from the container, so a test that fills a bundle by hand
 * calls RebuildLookupTables before looking anything up, while reading and remapping must rebuild
 * them on their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

namespace
{
// Owns the bundles a test creates through NewBundle and destroys them afterwards, even when an
// assertion ends the test early.
struct BundleFixture : public ::testing::Test
{
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    AssetBundle* NewBundle()
    {
        AssetBundle* bundle = CreateObjectOfType<AssetBundle>();
        m_Objects.push_back(bundle);
        return bundle;
    }
    // Adds a container entry without touching the lookup tables. The same path may be added more
    // than once, and each entry is kept.
    static void AddEntry(AssetBundle& bundle, const char* path, InstanceID asset, int32_t index, int32_t size)
    {
        AssetInfo info;
        info.preloadIndex = index;
        info.preloadSize = size;
        info.asset = PPtr<Object>(asset);
        bundle.m_Container.emplace(core::string(path), info);
    }
    // Returns the asset ids of the matching entries as text, in container order. An empty result
    // means that the path was not found.
    static std::vector<std::string> Found(const AssetBundle& bundle, const char* path)
    {
        std::vector<std::string> keys;
        const AssetBundle::AssetRange range = bundle.FindInContainer(core::string(path));
        for (auto it = range.first; it != range.second; ++it)
            keys.push_back(std::to_string(it->second.asset.GetInstanceID()));
        return keys;
    }
    std::vector<Object*> m_Objects;
};

// Little-endian stream pieces of the expected layout.
struct Stream
{
    // The expected bytes are put together by hand and not with the engine's writer, so a mistake
    // in the writer cannot cancel itself out.
    std::vector<uint8_t> bytes;
    Stream& I32(int32_t v)
    {
        // Writes the lowest byte first, whatever the byte order of the machine: 1 becomes 01 00 00
        // 00. The cast to unsigned keeps the shift free of sign bits.
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)((uint32_t)v >> (8 * i)));
        return *this;
    }
    Stream& I64(int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back((uint8_t)((uint64_t)v >> (8 * i)));
        return *this;
    }
    Stream& Byte(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // Pads with zeros to the next multiple of four and adds nothing when already there.
    Stream& Align()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        return *this;
    }
    // A string is its length, its characters without a terminator, and padding. "ab" takes 4 + 2 +
    // 2 = 8 bytes.
    Stream& Text(const char* text)
    {
        I32((int32_t)std::strlen(text));
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        return Align();
    }
    // In-memory references carry the instance id itself.
    Stream& Reference(int32_t id) { return I32(id).I64(0); }
};
} // namespace

TEST_F(BundleFixture, ConstructionDefaults)
{
    AssetBundle* bundle = NewBundle();
    EXPECT_EQ(bundle->GetHideFlags(), 0x3Du);
    // All path flags are on by default. PathFlagRuleAfterReading and PathLookups show what they
    // do.
    EXPECT_EQ(bundle->m_PathFlags, 7);
    EXPECT_TRUE(bundle->HasClassFlag());
    EXPECT_EQ(AssetBundle::GetTypeStatic()->GetPersistentTypeID(), 142);
    EXPECT_STREQ(AssetBundle::GetTypeStatic()->GetBaseClass()->GetName(), "NamedObject");
    EXPECT_EQ(bundle->GetArchive(), nullptr);
}

// Compares the written stream with one built by hand, then reads it back. Moving, adding or
// resizing a field in the bundle's transfer function breaks this test, as it would break stored
// bundles.
TEST_F(BundleFixture, BinaryStreamHasTheFieldsInOrder)
{
    AssetBundle* bundle = NewBundle();
    bundle->SetName("ab");
    bundle->m_PreloadTable.push_back(PPtr<Object>(6));
    AddEntry(*bundle, "assets/x.png", 4, 0, 1);
    bundle->m_MainAsset.asset = PPtr<Object>(4);
    bundle->m_MainAsset.preloadSize = 1;
    bundle->m_RuntimeCompatibility = 9;
    bundle->m_AssetBundleName.Assign("bundle", kMemString);
    bundle->m_Dependencies.emplace_back("dep", kMemString);
    bundle->m_IsStreamedSceneAssetBundle = true;
    bundle->m_ExplicitDataLayout = true;
    bundle->m_PathFlags = 0;

    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*bundle, written);
    Stream expected;
    // In order: the name, one preload reference, then one container entry made of its path,
    // preload index 0, size 1 and asset 4.
    expected.Text("ab").I32(1).Reference(6).I32(1).Text("assets/x.png").I32(0).I32(1).Reference(4);
    // The main asset has the same three parts without a path. The compatibility number, the bundle
    // name and one dependency follow.
    expected.I32(0).I32(1).Reference(4).I32(9).Text("bundle").I32(1).Text("dep");
    // The scene flag is a single byte padded to four, whereas the explicit layout flag is stored
    // as a full integer. The path flags and the scene count close the stream.
    expected.Byte(1).Align().I32(1).I32(0).I32(0);
    // The sizes must agree before the bytes are compared, since std::equal takes its length from
    // the first range alone.
    ASSERT_EQ(written.size(), expected.bytes.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.bytes.begin()));
    // An empty scene table ends the stream with its count alone.
    EXPECT_EQ(std::vector<uint8_t>(written.end() - 4, written.end()), std::vector<uint8_t>(4, 0));

    AssetBundle* copy = NewBundle();
    ReadObjectFromBuffer(*copy, written);
    EXPECT_STREQ(copy->GetName(), "ab");
    EXPECT_STREQ(copy->m_AssetBundleName.c_str(), "bundle");
    ASSERT_EQ(copy->m_Dependencies.size(), 1u);
    EXPECT_STREQ(copy->m_Dependencies[0].c_str(), "dep");
    EXPECT_EQ(copy->m_RuntimeCompatibility, 9u);
    EXPECT_TRUE(copy->m_IsStreamedSceneAssetBundle);
    EXPECT_TRUE(copy->m_ExplicitDataLayout);
    EXPECT_EQ(copy->m_PathFlags, 0) << "explicit layout without name maps: no lower-casing";
    dynamic_array<InstanceID> preload(kMemTempAlloc);
    // Nobody rebuilt the tables of the copy by hand, so this also shows that reading does it.
    // Asset 4 has index 0 and size 1, which selects id 6.
    EXPECT_TRUE(copy->CollectPreloadForAsset(4, preload));
    ASSERT_EQ(preload.size(), 1u);
    EXPECT_EQ(preload[0], 6);
}

TEST_F(BundleFixture, SceneHashesRoundTripAndAreFoundByScenePath)
{
    AssetBundle* bundle = NewBundle();
    bundle->m_SceneHashes[core::string("Assets/A.vezoz")] = core::string("h1");
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*bundle, written);
    AssetBundle* copy = NewBundle();
    ReadObjectFromBuffer(*copy, written);
    core::string file;
    EXPECT_TRUE(copy->FindSceneFile(core::string("Assets/A.vezoz"), file));
    EXPECT_STREQ(file.c_str(), "h1");
    // Another scene in the same folder must not match: the full path is the key.
    EXPECT_FALSE(copy->FindSceneFile(core::string("Assets/B.vezoz"), file));
}

TEST_F(BundleFixture, TypeTreeLayout)
{
    AssetBundle* bundle = NewBundle();
    TypeTree tree;
    GenerateTypeTree(*bundle, tree);
    struct Field { const char* name; const char* type; };
    // The names, types and order describe the current layout to readers of stored files, so a
    // change here calls for a new version number and a way to read the old form.
    const Field expected[] = {
        {"m_Name", "string"}, {"m_PreloadTable", "vector"}, {"m_Container", "map"}, {"m_MainAsset", "AssetInfo"},
        {"m_RuntimeCompatibility", "unsigned int"}, {"m_AssetBundleName", "string"}, {"m_Dependencies", "vector"},
        {"m_IsStreamedSceneAssetBundle", "bool"}, {"m_ExplicitDataLayout", "int"}, {"m_PathFlags", "int"},
        {"m_SceneHashes", "map"},
    };
    EXPECT_STREQ(tree.Root().Type(), "AssetBundle");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    TypeTreeIterator child = tree.Root().FirstChild();
    for (const Field& field : expected)
    {
        ASSERT_FALSE(child.IsNull()) << field.name;
        EXPECT_STREQ(child.Name(), field.name);
        EXPECT_STREQ(child.Type(), field.type) << field.name;
        if (std::strcmp(field.name, "m_Container") == 0)
        {
            // Steps to the node below the map, then past its first child to the sibling, which
            // describes one element of the map.
            const TypeTreeIterator pair = child.FirstChild().FirstChild().NextSibling();
            EXPECT_STREQ(pair.Type(), "pair");
            EXPECT_STREQ(pair.FirstChild().Name(), "first");
            EXPECT_STREQ(pair.FirstChild().NextSibling().Type(), "AssetInfo");
        }
        child = child.NextSibling();
    }
    // No node may follow the expected ones, so a field added at the end is noticed too.
    EXPECT_TRUE(child.IsNull());
}

namespace
{
// The first stored layout: a map of paths to references, a bare main asset.
struct BundleVersion1
{
    core::string m_Name;
    SerializedMap<core::string, PPtr<Object> > m_Container;
    PPtr<Object> m_MainAsset;
    static const char* GetTypeString() { return "AssetBundle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree. It tells the reader that container values are bare
        // references and not AssetInfo records.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

// The second: no m_RuntimeCompatibility.
struct BundleVersion2
{
    core::string m_Name;
    dynamic_array<PPtr<Object> > m_PreloadTable{kMemTempAlloc};
    SerializedMap<core::string, AssetInfo> m_Container;
    AssetInfo m_MainAsset;
    // Never transferred, so 77 must not show up in a bundle read from this layout.
    uint32_t m_RuntimeCompatibility = 77;
    core::string m_AssetBundleName;
    static const char* GetTypeString() { return "AssetBundle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    }
};

// Builds the tree and the bytes from the same Transfer function, so that the two are sure to fit
// together.
template<class T>
void Store(T& value, TypeTree& tree, dynamic_array<uint8_t>& data)
{
    BuildTypeTreeForValue(value, "AssetBundle", tree);
    WriteObjectToVector(value, data);
}
} // namespace

TEST_F(BundleFixture, OlderStoredLayoutsRead)
{
    {
        BundleVersion1 old;
        old.m_Name = "old";
        old.m_Container.push_back({core::string("assets/a"), PPtr<Object>(8)});
        old.m_MainAsset = PPtr<Object>(8);
        TypeTree tree;
        dynamic_array<uint8_t> data(kMemTempAlloc);
        Store(old, tree, data);
        AssetBundle* bundle = NewBundle();
        // Set to something other than zero, so that the 0 expected below proves the reader reset
        // the field and did not just leave it alone.
        bundle->m_RuntimeCompatibility = 5;
        ReadBundleThroughTree(*bundle, tree, data);
        EXPECT_STREQ(bundle->GetName(), "old");
        ASSERT_EQ(bundle->m_Container.size(), 1u);
        const AssetInfo& info = bundle->m_Container.begin()->second;
        EXPECT_EQ(info.asset.GetInstanceID(), 8);
        // The old layout had no preload ranges, so a bare reference becomes an entry with an empty
        // range at 0.
        EXPECT_EQ(info.preloadIndex, 0);
        EXPECT_EQ(info.preloadSize, 0);
        EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 8);
        EXPECT_EQ(bundle->m_MainAsset.preloadSize, 0);
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
        dynamic_array<InstanceID> preload(kMemTempAlloc);
        EXPECT_TRUE(bundle->CollectPreloadForAsset(8, preload)) << "the tables were rebuilt";
        EXPECT_TRUE(preload.empty());
    }
    {
        BundleVersion2 old;
        old.m_AssetBundleName = "two";
        AssetInfo info;
        info.asset = PPtr<Object>(10);
        info.preloadSize = 1;
        old.m_PreloadTable.push_back(PPtr<Object>(12));
        old.m_Container.push_back({core::string("assets/b"), info});
        TypeTree tree;
        dynamic_array<uint8_t> data(kMemTempAlloc);
        Store(old, tree, data);
        AssetBundle* bundle = NewBundle();
        bundle->m_RuntimeCompatibility = 5;
        ReadBundleThroughTree(*bundle, tree, data);
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
        EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), "two");
        // Path flags are treated differently from the compatibility number: when they are missing
        // from the data, the constructor's value stays.
        EXPECT_EQ(bundle->m_PathFlags, 7) << "missing fields keep the defaults";
        dynamic_array<InstanceID> preload(kMemTempAlloc);
        EXPECT_TRUE(bundle->CollectPreloadForAsset(10, preload));
        ASSERT_EQ(preload.size(), 1u);
        EXPECT_EQ(preload[0], 12);
    }
}

// Lower-casing is the flag of value 4. After reading it is switched on unless the layout is
// explicit and no name map flag (1 or 2) is set.
TEST_F(BundleFixture, PathFlagRuleAfterReading)
{
    struct Case { int32_t flags; bool explicitLayout; int32_t expected; };
    // For example, {1, true} becomes 1 + 4 = 5 because a name map needs lower-case keys, and {0,
    // false} becomes 4 because the layout is not explicit. Only {0, true} stays 0.
    const Case cases[] = {{0, false, 4}, {0, true, 0}, {1, true, 5}, {2, true, 6}, {7, false, 7}, {4, true, 4}};
    for (const Case& c : cases)
    {
        AssetBundle* bundle = NewBundle();
        bundle->m_PathFlags = c.flags;
        bundle->m_ExplicitDataLayout = c.explicitLayout;
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToBuffer(*bundle, written);
        // The stream holds the value from before the rule.
        int32_t stored = 0;
        // The last eight bytes are the path flags and the count of the empty scene table, so the
        // flags start eight bytes before the end.
        std::memcpy(&stored, written.data() + written.size() - 8, 4);
        EXPECT_EQ(stored, c.flags);
        AssetBundle* copy = NewBundle();
        ReadObjectFromBuffer(*copy, written);
        EXPECT_EQ(copy->m_PathFlags, c.expected) << c.flags << " " << c.explicitLayout;
        TypeTree tree;
        GenerateTypeTree(*bundle, tree);
        // The same bytes go through the tree reader, which is a separate path in the bundle and
        // has to apply the same rule.
        AssetBundle* typed = NewBundle();
        ReadBundleThroughTree(*typed, tree, written);
        EXPECT_EQ(typed->m_PathFlags, c.expected) << "through the tree: " << c.flags;
    }
}

// With the default flags a path is found in full or by its bare file name, with or without the
// extension. Case and the kind of slash do not matter, but part of a path such as "Tex/Logo" finds
// nothing.
TEST_F(BundleFixture, PathLookups)
{
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "assets/tex/logo.png", 2, 0, 0);
    // Two assets under one path: a lookup must return both, in the order they were added.
    AddEntry(*bundle, "assets/dup", 4, 0, 0);
    AddEntry(*bundle, "assets/dup", 6, 0, 0);
    bundle->RebuildLookupTables();

    struct Case { const char* path; std::vector<std::string> found; };
    const Case cases[] = {
        {"Assets\\Tex\\Logo.PNG", {"2"}},
        {"assets/tex/logo.png", {"2"}},
        {"Logo", {"2"}},
        {"Logo.png", {"2"}},
        {"Tex/Logo", {}},
        {"assets/dup", {"4", "6"}},
        {"missing", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(*bundle, c.path), c.found) << c.path;

    // Case kept, no name maps: only exact keys.
    bundle->m_PathFlags = 0;
    // The tables depend on the flags, so they have to be rebuilt after the flags change.
    bundle->RebuildLookupTables();
    EXPECT_TRUE(Found(*bundle, "Assets/Tex/Logo.png").empty());
    EXPECT_TRUE(Found(*bundle, "logo").empty());
    EXPECT_EQ(Found(*bundle, "assets/tex/logo.png"), std::vector<std::string>{"2"});
}

// Preload ranges come from stored data and may be wrong, so they are cut to the table. The ids 100
// to 103 stand at positions 0 to 3.
TEST_F(BundleFixture, PreloadRangesStayInsideTheTable)
{
    AssetBundle* bundle = NewBundle();
    for (int32_t id = 100; id < 104; ++id)
        bundle->m_PreloadTable.push_back(PPtr<Object>(id));
    AddEntry(*bundle, "a", 2, 1, 2);
    // Positions 3 to 52 are asked for and only 3 exists, which leaves {103}.
    AddEntry(*bundle, "b", 4, 3, 50);           // runs past the end
    // The range ends at -5 + 7 = 2, so positions 0 and 1 remain and give {100, 101}. Moving the
    // start to 0 but keeping the size of 7 would return the whole table.
    AddEntry(*bundle, "c", 6, -5, 7);           // starts before the table
    // Index plus size does not fit in 32 bits, so the end of the range must be computed in a wider
    // type or checked in another way.
    AddEntry(*bundle, "d", 8, 2147483647, 2);   // far outside
    AddEntry(*bundle, "e", 2, 0, 4);            // second entry of asset 2: not its range
    bundle->RebuildLookupTables();

    struct Case { InstanceID asset; std::vector<InstanceID> ids; };
    const Case cases[] = {{2, {101, 102}}, {4, {103}}, {6, {100, 101}}, {8, {}}};
    for (const Case& c : cases)
    {
        dynamic_array<InstanceID> out(kMemTempAlloc);
        // True means that the asset has an entry, even when its range is empty as for asset 8.
        // Only an unknown asset, like 99 below, gives false.
        EXPECT_TRUE(bundle->CollectPreloadForAsset(c.asset, out)) << c.asset;
        EXPECT_EQ(std::vector<InstanceID>(out.begin(), out.end()), c.ids) << c.asset;
    }
    dynamic_array<InstanceID> out(kMemTempAlloc);
    EXPECT_FALSE(bundle->CollectPreloadForAsset(99, out));
}

namespace
{
// A shift by ten makes a remapped id easy to tell from an old one: 6 becomes 16 and 2 becomes 12.
// An id remapped twice would show up as well.
struct AddTen : public GenerateIDFunctor
{
    int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id + 10; }
};
} // namespace

TEST_F(BundleFixture, RemapPassRewritesEveryReference)
{
    AssetBundle* bundle = NewBundle();
    bundle->m_PreloadTable.push_back(PPtr<Object>(6));
    AddEntry(*bundle, "a", 2, 0, 1);
    bundle->m_MainAsset.asset = PPtr<Object>(2);
    bundle->RebuildLookupTables();
    AddTen functor;
    PPtrRemapVisitor visitor(0, true);
    visitor.SetFunctor(&functor);
    // Has to reach the references in the preload table, in the container values and in the main
    // asset.
    bundle->TransferRemapPPtrs(visitor);
    EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), 16);
    EXPECT_EQ(bundle->m_Container.begin()->second.asset.GetInstanceID(), 12);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 12);
    dynamic_array<InstanceID> out(kMemTempAlloc);
    // The preload lookup is keyed by asset id, so tables left from before the pass would still
    // answer to 2 and not to 12.
    EXPECT_TRUE(bundle->CollectPreloadForAsset(12, out)) << "tables follow the new ids";
    EXPECT_FALSE(bundle->CollectPreloadForAsset(2, out));
}
