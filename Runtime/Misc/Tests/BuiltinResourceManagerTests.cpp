/*
 * Exercises the table of built-in resources from registration to teardown: its sort order, its
 * lookups by name and class, and the managed calls that sit on top of it. The fixture guarantees a
 * persistent manager and an empty table before a test body starts, so each test decides for itself
 * when to call RegisterBuiltinResources. A row carries an instance id and not an object;
 * PlaceObject puts a live object under that id, which lets a lookup succeed with no resource file
 * behind it. Failed lookups are judged by their log text.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/serialize/PersistentManager.h"

// This file's own names: its test program compiles as one unit.
namespace BuiltinResourceManagerTestsFile
{

using namespace SettingsTest;

namespace
{
    // Each test starts from an empty, unregistered table over a persistent
    // manager that hands out the rows' ids.
    class BuiltinResources : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Remembers whether the manager was made here, so that TearDown destroys its own
            // manager and leaves one that existed before the test alone.
            ownsPersistentManager = GetPersistentManagerIfExists() == nullptr;
            if (ownsPersistentManager)
                CreatePersistentManager();
            // Drops rows and objects that earlier code in the same process may have left, since
            // the tests check the unregistered state too.
            DestroyAllBuiltinResources();
        }
        void TearDown() override
        {
            // The table is emptied while the persistent manager still exists, the reverse of the
            // order in SetUp.
            DestroyAllBuiltinResources();
            if (ownsPersistentManager)
                DestroyPersistentManager();
        }
        // A live object of the class under the row's instance id.
        Object* PlaceObject(const RuntimeTypeRecord* type, const char* name)
        {
            // The id comes from the table, so RegisterBuiltinResources has to run first; with an
            // empty table the lookup gives 0 and the expectation names the row.
            const InstanceID id = GetBuiltinResourceInstanceID(type, name);
            EXPECT_NE(id, 0) << name;
            return ProduceObjectOfType(type, type, id, kMemBaseObject, kCreateObjectDefault);
        }

        bool ownsPersistentManager = false;
    };
}

TEST_F(BuiltinResources, TableHoldsItsSixtyTwoRowsSortedByNameThenClass)
{
    EXPECT_FALSE(GetBuiltinResourceManager().IsRegistered());
    RegisterBuiltinResources();
    const BuiltinResourceManager& table = GetBuiltinResourceManager();
    EXPECT_TRUE(table.IsRegistered());
    EXPECT_EQ(table.GetResourcePath(), core::string("Library/vezoz default resources"));
    const dynamic_array<BuiltinResourceEntry>& rows = table.GetEntries();
    ASSERT_EQ(rows.size(), 62u);
    // Comparing neighbours is enough to prove the whole order. Equal names are allowed, but then
    // the class ids must rise strictly, so a name and class pair that occurs twice fails here.
    for (size_t i = 1; i < rows.size(); ++i)
    {
        const int byName = std::strcmp(rows[i - 1].name, rows[i].name);
        ASSERT_LE(byName, 0) << rows[i].name;
        // When the earlier row of a pair has no class there is nothing to compare: a null row may
        // be followed by another null row or by one with a class, but not the other way round.
        if (byName == 0 && rows[i - 1].type != nullptr)
        {
            ASSERT_NE(rows[i].type, nullptr) << "rows without a class come first";
            EXPECT_LT(rows[i - 1].type->persistentTypeID, rows[i].type->persistentTypeID) << rows[i].name;
        }
    }
    // Ids come from the path and local id, without loading.
    PersistentManager& persistent = GetPersistentManager();
    for (const BuiltinResourceEntry& row : rows)
        EXPECT_EQ(row.instanceID, persistent.InstanceIDForPathAndLocalID(kDefaultResourcesPath, row.localIdentifier)) << row.name;

    // Classes of this build are resolved (the 2D texture among them), the others stay null.
    const struct
    {
        const char* name;
        int64_t localIdentifier;
        const RuntimeTypeRecord* type;
    } known[] = {
        {"GameSkin/GameSkin.guiskin", 11000, MonoBehaviour::GetTypeStatic()},
        {"TemplateAsset", 11994, MonoScript::GetTypeStatic()},
        {"TileBase", 13313, MonoScript::GetTypeStatic()},
        {"Soft.psd", 10001, Texture2D::GetTypeStatic()},
    };
    // Looks the expected rows up by name with a plain scan, so a wrong sort order cannot hide a
    // row from this check.
    for (const auto& k : known)
    {
        const BuiltinResourceEntry* found = nullptr;
        // The scan does not stop at the first hit. Among rows that share a name the last one
        // counts, and by the sort order that is one with a class if the name has such a row.
        for (const BuiltinResourceEntry& row : rows)
            if (std::strcmp(row.name, k.name) == 0)
                found = &row;
        ASSERT_NE(found, nullptr) << k.name;
        EXPECT_EQ(found->localIdentifier, k.localIdentifier);
        EXPECT_EQ(found->type, k.type) << k.name;
    }
    // A name alone is not a key: three rows are called Arial.ttf, which is why lookups take the
    // class as well.
    int arialRows = 0;
    for (const BuiltinResourceEntry& row : rows)
        arialRows += std::strcmp(row.name, "Arial.ttf") == 0 ? 1 : 0;
    EXPECT_EQ(arialRows, 3);
}

TEST_F(BuiltinResources, LookupMatchesTheNameAndTheExactClassOnly)
{
    RegisterBuiltinResources();
    // The object must be in place before the lookup, as the lookup below is expected to return
    // this very pointer.
    Object* script = PlaceObject(MonoScript::GetTypeStatic(), "TemplateAsset");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(GetBuiltinResource<MonoScript>("TemplateAsset"), script);
    EXPECT_EQ(GetBuiltinResourceInstanceID(MonoScript::GetTypeStatic(), "TemplateAsset"), script->GetInstanceID());

    // Opened after the successful lookups, so the counts below cover the failing calls alone.
    LogCapture log;
    // A base class of the row's class is another class.
    EXPECT_EQ(GetBuiltinResource(TextAsset::GetTypeStatic(), "TemplateAsset"), nullptr);
    EXPECT_EQ(GetBuiltinResourceInstanceID(TextAsset::GetTypeStatic(), "TemplateAsset"), 0);
    // A row whose class this build lacks never matches.
    EXPECT_EQ(GetBuiltinResource(MonoScript::GetTypeStatic(), "Soft.psd"), nullptr);
    // A row of the right name and class whose object is not there.
    EXPECT_EQ(GetBuiltinResource(MonoScript::GetTypeStatic(), "StyleSheet"), nullptr);
    // Two queries for TemplateAsset failed but one message is expected: asking for the object
    // logs, asking for the id just gives 0.
    EXPECT_EQ(log.Count("The resource TemplateAsset could not be loaded from the resource file!"), 1);
    EXPECT_EQ(log.Count("The resource Soft.psd could not be loaded from the resource file!"), 1);
    EXPECT_EQ(log.Count("The resource StyleSheet could not be loaded from the resource file!"), 1);

    // After this call the script pointer must not be used any more, so the id is asked from the
    // table again instead of from the object.
    UnloadBuiltinResource(MonoScript::GetTypeStatic(), "TemplateAsset");
    EXPECT_EQ(FindObjectInRegistry(GetBuiltinResourceInstanceID(MonoScript::GetTypeStatic(), "TemplateAsset")), nullptr);
}

TEST_F(BuiltinResources, BeforeRegistrationOnlyTwoNamesAreLookedUp)
{
    LogCapture log;
    // The table is empty here. These two names give null without a message, while the two names
    // further down go through the lookup and log their failure.
    EXPECT_EQ(GetBuiltinResource(MonoScript::GetTypeStatic(), "Arial.ttf"), nullptr);
    EXPECT_EQ(GetBuiltinResource(MonoScript::GetTypeStatic(), "TemplateAsset"), nullptr);
    EXPECT_TRUE(log.messages.empty()) << "other names are null silently";
    EXPECT_EQ(GetBuiltinResource(MonoScript::GetTypeStatic(), "Soft.psd"), nullptr);
    EXPECT_EQ(GetBuiltinResource(MonoScript::GetTypeStatic(), "Default-Material.mat"), nullptr);
    EXPECT_EQ(log.Count("The resource Soft.psd could not be loaded from the resource file!"), 1);
    EXPECT_EQ(log.Count("The resource Default-Material.mat could not be loaded from the resource file!"), 1);
}

TEST_F(BuiltinResources, DestroyingAllTakesTheLiveObjectsAndEmptiesTheTable)
{
    RegisterBuiltinResources();
    Object* first = PlaceObject(MonoScript::GetTypeStatic(), "Tile");
    Object* second = PlaceObject(MonoScript::GetTypeStatic(), "GUISkin");
    // The ids are read while the objects live; after DestroyAllBuiltinResources both pointers
    // dangle and the ids are what is left to check with.
    const InstanceID firstID = first->GetInstanceID(), secondID = second->GetInstanceID();
    DestroyAllBuiltinResources();
    EXPECT_EQ(FindObjectInRegistry(firstID), nullptr);
    EXPECT_EQ(FindObjectInRegistry(secondID), nullptr);
    EXPECT_TRUE(GetBuiltinResourceManager().GetEntries().empty());
    // With no rows left the name is unknown again and the id falls back to 0.
    EXPECT_EQ(GetBuiltinResourceInstanceID(MonoScript::GetTypeStatic(), "Tile"), 0);
}

TEST_F(BuiltinResources, ManagedRequestWithAnEmptyPathRaisesInvalidPath)
{
    RegisterBuiltinResources();
    // An empty and a null path are treated alike, and the class passed is null as well, so the
    // path is judged before the class matters.
    for (const char* path : {"", static_cast<const char*>(nullptr)})
    {
        // Fresh in each pass, so the exception of the first path cannot satisfy the check for the
        // second.
        ScriptingExceptionPtr exception;
        EXPECT_FALSE(GetBuiltinResourceForManaged(nullptr, path, &exception));
        ASSERT_TRUE(exception);
        EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "Invalid path");
        EXPECT_EQ(exception->GetClass()->Name(), "ArgumentException");
    }
    ScriptingExceptionPtr exception;
    LogCapture log;
    // With a usable path a null class is no error: the result is null and no exception is set.
    EXPECT_FALSE(GetBuiltinResourceForManaged(nullptr, "Soft.psd", &exception));
    EXPECT_FALSE(exception);
}

TEST_F(BuiltinResources, ManagedBindingRaisesTheArgumentExceptionForAnEmptyPath)
{
    // The binding is found by this string, whose name and parameter types have to agree with the
    // registered managed call.
    static const mrt::InternalCall<mrt::Ref<mrt::Object>(mrt::Object*, mrt::String*)> s_GetBuiltinResource(
        "VezozEngine.Resources::GetBuiltinResource(System.Type,System.String)");
    mrt::Ref<mrt::Type> type = mrt::TypeOf<mrt::Object>::Get()->GetTypeObject();
    try
    {
        // The table is still unregistered at this point, so the exception depends on the path and
        // not on the rows. The temporary string lives until the call has returned.
        s_GetBuiltinResource(type.Get(), mrt::Str("").Get());
        // Reached when nothing was thrown; without it a binding that returns quietly would pass
        // the test.
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetMessage()), "Invalid path");
    }
    // A managed class without a native class matches no row.
    LogCapture log;
    RegisterBuiltinResources();
    EXPECT_FALSE(s_GetBuiltinResource(type.Get(), mrt::Str("TemplateAsset").Get()));
}

}  // namespace BuiltinResourceManagerTestsFile
