/*
 * Runs PlistEditor over a real file and checks both the edited content and whether the file was
 * touched at all. The fixture writes a small Info.plist in the binary form before each test, and
 * the editor saves in the XML form, so the form on disk shows whether a save took place. Each test
 * builds a section from JSON, passes it to Apply and then reads the file again instead of trusting
 * the editor's own copy.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/IO.h"
#include "game/plugin-helpers/project-tool/PlistEditor.h"

namespace PlistEditorTestsFile
{
    using namespace Game::ProjectTool;
    namespace fs = std::filesystem;

    mrt::Ref<mrt::String> S(const std::string& text) { return mrt::Str(text); }

    class PlistEditorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The process id keeps test processes that run at the same time out of each other's
            // folder.
            folder = fs::temp_directory_path() / ("plist-editor-" + std::to_string(::getpid()));
            fs::create_directories(folder);
            path = S((folder / "Info.plist").string());
            mrt::Ref<PlistDictionary> plist = mrt::New<PlistDictionary>();
            plist->Add(S("CFBundleName"), S("Tallow"));
            mrt::Ref<PlistArray> types = mrt::New<PlistArray>();
            mrt::Ref<PlistDictionary> first = mrt::New<PlistDictionary>();
            // One URL type named "studio" with the role Viewer and no schemes, so that a later
            // merge has a role to change and a list to fill.
            first->Add(S("CFBundleTypeRole"), S("Viewer"));
            first->Add(S("CFBundleURLName"), S("studio"));
            first->Add(S("CFBundleURLSchemes"), mrt::New<PlistArray>());
            types->Add(first);
            plist->Add(S("CFBundleURLTypes"), types);
            PlistCodec::WriteBinary(plist, path);
        }
        void TearDown() override { fs::remove_all(folder); }
        // Decodes the file anew at each call, so a test sees what was saved. The cast throws if
        // the top value is no dictionary.
        mrt::Ref<PlistDictionary> Read() { return mrt::Cast<PlistDictionary>(PlistCodec::Read(path)); }

        fs::path folder;
        mrt::Ref<mrt::String> path;
    };

    TEST_F(PlistEditorTest, AnEmptySectionLeavesTheFileAsItWas)
    {
        const auto before = fs::last_write_time(path->ToUtf8());
        // The length backs up the time stamp: a rewrite as XML would change it even if both writes
        // fell within one step of the file clock.
        const auto bytes = mrt::IO::File::ReadAllBytes(path)->Length();
        PlistEditor editor(path);
        editor.Apply(mrt::New<JsonTable>());
        EXPECT_FALSE(editor.Modified());
        EXPECT_EQ(fs::last_write_time(path->ToUtf8()), before);
        EXPECT_EQ(mrt::IO::File::ReadAllBytes(path)->Length(), bytes) << "still the binary form";
    }

    TEST_F(PlistEditorTest, EntriesReplaceAndUrlTypesMergeByName)
    {
        // The entries cover three paths: a known name, a new name without a role, and that new
        // name again. The last one replaces the role and turns the schemes from "a", "b" into just
        // "c".
        mrt::Ref<JsonTable> mod = ProjectModJsonParser::DecodeTable(S(R"({
            "CFBundleName": {"short": "T"},
            "CFBundleURLTypes": [
                {"name": "studio", "role": "", "schemes": ["tallow"]},
                {"name": "new", "schemes": ["a", "b"]},
                {"name": "new", "role": "Viewer", "schemes": ["c"]}
            ]})"));
        PlistEditor editor(path);
        editor.Apply(mod);
        EXPECT_TRUE(editor.Modified());
        mrt::Ref<PlistDictionary> plist = Read();
        // As gives null for another kind where Cast throws, so a failure is reported here instead
        // of ending the test with an exception.
        EXPECT_TRUE(mrt::As<PlistDictionary>(plist->Get(S("CFBundleName")))) << "a text replaced by the object";
        mrt::Ref<PlistArray> types = mrt::Cast<PlistArray>(plist->Get(S("CFBundleURLTypes")));
        ASSERT_EQ(types->Count(), 2) << "the second 'new' updates the first";
        mrt::Ref<PlistDictionary> studio = mrt::Cast<PlistDictionary>((*types)[0]);
        EXPECT_EQ(mrt::Cast<mrt::String>(studio->Get(S("CFBundleTypeRole")))->ToUtf8(), "Editor") << "an empty role takes the default";
        EXPECT_EQ(mrt::Cast<PlistArray>(studio->Get(S("CFBundleURLSchemes")))->Count(), 1);
        mrt::Ref<PlistDictionary> added = mrt::Cast<PlistDictionary>((*types)[1]);
        // A newly made URL type gets its role as the first key.
        EXPECT_EQ(added->Keys()[0]->ToUtf8(), "CFBundleTypeRole");
        EXPECT_EQ(mrt::Cast<mrt::String>(added->Get(S("CFBundleTypeRole")))->ToUtf8(), "Viewer");
        EXPECT_EQ(mrt::Cast<mrt::String>((*mrt::Cast<PlistArray>(added->Get(S("CFBundleURLSchemes"))))[0])->ToUtf8(), "c");
        EXPECT_EQ(mrt::IO::File::ReadAllText(path)->ToUtf8().rfind("<?xml", 0), 0u) << "written in the XML form";
    }

    TEST_F(PlistEditorTest, WrongKindsAreRefusedBeforeTheFileIsWritten)
    {
        const auto bytes = mrt::IO::File::ReadAllBytes(path)->Length();
        // The first mod puts a valid entry ahead of the bad one, which shows that changes made
        // before the error don't reach the disk. The others give an object for the list, a text
        // for a list item, and an item without schemes. A missing role is no error, as the merge
        // test shows.
        const char* mods[] = {R"({"A": {"x": 1}, "CFBundleName": "text"})", R"({"CFBundleURLTypes": {"name": "x"}})",
                              R"({"CFBundleURLTypes": ["x"]})", R"({"CFBundleURLTypes": [{"name": "x"}]})"};
        for (const char* mod : mods)
        {
            PlistEditor editor(path);
            EXPECT_ANY_THROW(editor.Apply(ProjectModJsonParser::DecodeTable(S(mod)))) << mod;
            EXPECT_EQ(mrt::IO::File::ReadAllBytes(path)->Length(), bytes) << mod;
        }
    }
}
