/*
 * Checks preload data in two ways: a fresh object's class id, empty lists and stored field order,
 * then a round trip of a filled object through a serialized file. The round trip writes the file
 * with type trees and then without, loads it through a persistent manager made for that pass, and
 * compares what comes back. The source objects serve both passes, while the loaded copies and the
 * manager are destroyed within each.
 */
#include "Runtime/PreloadManager/PreloadData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/File/FileEntryData.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TypeTree.h"
#include "testing/EngineTestEnvironment.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// This file's own names: its test program compiles as one unit.
namespace PreloadDataTestsFile
{

namespace
{
    // The preload data is one of the engine's own classes: the plain start is enough.
    const EngineTestSetup s_Setup(nullptr);
}

TEST(PreloadDataTest, TheFactoryMakesItEmptyUnderClassId150)
{
    EXPECT_EQ(PreloadData::GetTypeStatic()->GetPersistentTypeID(), 150);
    PreloadData* data = CreateObjectOfType<PreloadData>();
    EXPECT_TRUE(data->GetAssets().empty());
    EXPECT_TRUE(data->GetDependencies().empty());
    EXPECT_FALSE(data->GetExplicitDataLayout());

    // The stored fields follow the named object's, in this order.
    TypeTree tree;
    GenerateTypeTree(*data, tree);
    std::vector<std::string> fields;
    // Walks only the root's direct children, so the inner nodes of a string or vector do not show
    // up in the compared list.
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        fields.push_back(child.Name());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name", "m_Assets", "m_Dependencies", "m_ExplicitDataLayout"}));
    TypeTreeIterator assets = tree.Root().FirstChild().NextSibling();
    EXPECT_STREQ(assets.Type(), "vector");
    DestroySingleObject(data);
}

TEST(PreloadDataTest, AStoredListComesBackWithItsAssetsDependenciesAndLayoutFlag)
{
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vz-preload-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/sharedassets0.assets";

    TextAsset* first = CreateObjectOfType<TextAsset>();
    TextAsset* second = CreateObjectOfType<TextAsset>();
    PreloadData* data = CreateObjectOfType<PreloadData>();
    // Second goes in before first with a zero between them, so a reader that sorts the list or
    // drops empty references fails the comparison.
    data->GetAssets().push_back(second->GetInstanceID());
    data->GetAssets().push_back(0);
    data->GetAssets().push_back(first->GetInstanceID());
    data->GetDependencies() = {"bundle-a", "bundle-b"};
    data->SetExplicitDataLayout(true);
    for (bool typeTrees : {true, false})
    {
        SCOPED_TRACE(typeTrees);
        SerializedFileWriterOptions options;
        options.typeTrees = typeTrees;
        SerializedFileWriter writer(options);
        // The local ids mapped here must match those given to AddObject below: the list second, 0,
        // first is then stored as references to object 3, nothing and object 2.
        writer.MapReference(first->GetInstanceID(), 0, 2);
        writer.MapReference(second->GetInstanceID(), 0, 3);
        writer.AddObject(1, *data);
        writer.AddObject(2, *first);
        writer.AddObject(3, *second);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));

        CreatePersistentManager();
        PersistentManager& manager = GetPersistentManager();
        ASSERT_EQ(manager.LoadFileCompletely(path.c_str()), 0);
        PreloadData* loaded = PPtr<PreloadData>(manager.InstanceIDForPathAndLocalID(path.c_str(), 1)).Resolve();
        ASSERT_NE(loaded, nullptr);
        // The loaded copies are found by path and local id, so the expected list is built from
        // these ids and not from those of the source objects.
        const InstanceID firstID = manager.InstanceIDForPathAndLocalID(path.c_str(), 2);
        const InstanceID secondID = manager.InstanceIDForPathAndLocalID(path.c_str(), 3);
        EXPECT_EQ(std::vector<InstanceID>(loaded->GetAssets().begin(), loaded->GetAssets().end()),
                  (std::vector<InstanceID>{secondID, 0, firstID}));
        EXPECT_EQ(loaded->GetDependencies(), (std::vector<core::string>{"bundle-a", "bundle-b"}));
        EXPECT_TRUE(loaded->GetExplicitDataLayout());
        // The next pass writes the same path again under a new manager, so this pass's copies go
        // first.
        for (InstanceID id : {manager.InstanceIDForPathAndLocalID(path.c_str(), 1), firstID, secondID})
            if (Object* object = FindObjectInRegistry(id))
                DestroySingleObject(object);
        DestroyPersistentManager();
    }
    DestroySingleObject(data);
    DestroySingleObject(first);
    DestroySingleObject(second);
    FileEntryData entry(folder.c_str());
    entry.handler->Delete(entry, true);
}

}  // namespace PreloadDataTestsFile
