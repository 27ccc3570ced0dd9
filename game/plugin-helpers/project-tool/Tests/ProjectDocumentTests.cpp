/*
 * Drives ProjectDocument from opening a bundle through editing to saving, on small projects that
 * the fixture writes with the real encoder. Tests that need a frameworks phase open the bundle
 * once to add it, save, and open it again, so the edits under test run on parsed objects. Later
 * tests apply a complete mod file, which feeds the libraries, files, build settings and Info.plist
 * together. The last test leaves the disk aside and checks the typed object tables on a dictionary
 * made by hand.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/IO.h"
#include "game/plugin-helpers/project-tool/PlistCodec.h"
#include "game/plugin-helpers/project-tool/ProjectDocument.h"
#include "game/plugin-helpers/project-tool/ProjectFileParser.h"
#include "game/plugin-helpers/project-tool/ProjectModFile.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Object.h"

namespace ProjectDocumentTestsFile
{
    using namespace Game::ProjectTool;
    namespace fs = std::filesystem;

    mrt::Ref<mrt::String> S(const std::string& text) { return mrt::Str(text); }
    // The cast throws for a value that is no text, so a wrong kind fails the test instead of
    // comparing as an empty string.
    std::string Utf8(const mrt::Ref<mrt::Object>& v) { return mrt::Cast<mrt::String>(v)->ToUtf8(); }

    // Keeps the order of the items, which matters for the search path tests.
    mrt::Ref<ProjectList> List(std::initializer_list<const char*> items)
    {
        mrt::Ref<ProjectList> list = mrt::New<ProjectList>();
        for (const char* item : items)
            list->Add(S(item));
        return list;
    }

    // A small project made in code and written by the encoder: a main group
    // with a file, a sources phase, a target and two configurations.
    class ProjectDocumentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = fs::temp_directory_path() / ("project-document-" + std::to_string(::getpid()));
            // Clears what an interrupted run under the same process id may have left; an old
            // bundle would change what a folder search finds.
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        void TearDown() override { fs::remove_all(folder); }

        // Writes a bundle folder with its project file below the test folder and returns the
        // bundle's path. Calls with different names put bundles side by side, as the folder search
        // tests need.
        fs::path WriteBundle(const std::string& name, bool withCopyPhase = false)
        {
            mrt::Ref<ProjectDictionary> objects = mrt::New<ProjectDictionary>();
            // Files the object under its own id, the same id by which the other objects refer to
            // it.
            auto add = [&objects](const mrt::Ref<ProjectObject>& o) { objects->Add(o->GetObjectId(), o); };
            mrt::Ref<FileReferenceObject> file = mrt::New<FileReferenceObject>(S("main.mm"), TreeKind::Group);
            mrt::Ref<GroupObject> group = mrt::New<GroupObject>(S("Main"), nullptr, nullptr);
            group->AddChild(file);
            mrt::Ref<BuildFileObject> build = mrt::New<BuildFileObject>(file, false);
            mrt::Ref<SourcesPhaseObject> sources = mrt::New<SourcesPhaseObject>();
            sources->AddBuildFile(build);
            mrt::Ref<NativeTargetObject> target = mrt::New<NativeTargetObject>();
            target->Add(S("name"), S("Tallow"));
            mrt::Ref<ProjectRootObject> root = mrt::New<ProjectRootObject>();
            root->Add(S("mainGroup"), group->GetObjectId());
            root->AddRegion(S("en"));
            // The configurations go in first and without build settings. Their place differs from
            // the saved order, so the saving test can see the tables being sorted by kind, and the
            // settings tests see the table being created on first use.
            for (const char* config : {"Debug", "Release"})
            {
                mrt::Ref<BuildConfigurationObject> c = mrt::New<BuildConfigurationObject>();
                c->Add(S("name"), S(config));
                add(c);
            }
            add(root);
            add(target);
            add(sources);
            add(build);
            add(group);
            add(file);
            if (withCopyPhase)
                add(mrt::New<CopyFilesPhaseObject>(12));
            mrt::Ref<ProjectDictionary> top = mrt::New<ProjectDictionary>();
            top->Add(S("archiveVersion"), mrt::BoxValue(int32_t(1)));
            // Saving writes 46, so a different number here shows that the old one is not carried
            // over.
            top->Add(S("objectVersion"), mrt::BoxValue(int32_t(50)));
            top->Add(S("objects"), objects);
            top->Add(S("rootObject"), root->GetObjectId());
            const fs::path bundle = folder / name;
            fs::create_directories(bundle);
            ProjectDocument::WriteProjectFile(top, S((bundle / "project.pbxproj").string()));
            return bundle;
        }

        fs::path folder;
    };

    // Opening by the bundle's path and by the folder around it must end at the same bundle and
    // root path. The lookups that follow give null for an unknown name, while GetObject throws for
    // an unknown id.
    TEST_F(ProjectDocumentTest, TheBundleAndItsFolderOpenTheSameProject)
    {
        const fs::path bundle = WriteBundle("Game.xcodeproj");
        ProjectDocument direct(S(bundle.string()));
        ProjectDocument around(S(folder.string()));
        ASSERT_TRUE(direct.IsOpen());
        ASSERT_TRUE(around.IsOpen());
        EXPECT_EQ(direct.BundlePath()->ToUtf8(), around.BundlePath()->ToUtf8());
        EXPECT_EQ(direct.ProjectRootPath()->ToUtf8(), around.ProjectRootPath()->ToUtf8());
        EXPECT_EQ(direct.ProjectRootPath()->ToUtf8(), folder.string());
        // The group is reached through the root object's mainGroup id, not by its name.
        EXPECT_EQ(Utf8(direct.RootGroup()->Name()), "Main");
        EXPECT_EQ(direct.RootObject()->KnownRegions()->Count(), 1);
        EXPECT_FALSE(direct.Modified());

        EXPECT_EQ(direct.BuildFiles().Count(), 1);
        EXPECT_EQ(direct.Groups().Count(), 1);
        EXPECT_EQ(direct.SourcesPhases().Count(), 1);
        EXPECT_EQ(direct.BuildConfigurations().Count(), 2);
        EXPECT_EQ(direct.CopyPhaseActionMask(), 0) << "no copy-files phase";
        EXPECT_EQ(Utf8(direct.FindFileReference(S("main.mm"))->Path()), "main.mm");
        EXPECT_FALSE(direct.FindFileReference(S("")));
        EXPECT_FALSE(direct.FindFileReference(S("other.mm")));
        EXPECT_TRUE(direct.FindNativeTarget(S("Tallow")));
        // Target names are compared with their letter case.
        EXPECT_FALSE(direct.FindNativeTarget(S("tallow")));
        EXPECT_THROW(direct.GetObject(S("000000000000000000000000")), mrt::KeyNotFoundException::Throwable);

        // The folder now holds two bundles, so the new one is opened by its own path and not
        // through the folder.
        EXPECT_EQ(ProjectDocument(S(WriteBundle("Second.xcodeproj", true).string())).CopyPhaseActionMask(), 12);
    }

    TEST_F(ProjectDocumentTest, FoldersWithoutABundleOrAFileThatDoesNotDecode)
    {
        // A path without a bundle gives a document that is not open, so callers must ask IsOpen. A
        // bundle whose file can't be decoded throws from the constructor instead.
        EXPECT_FALSE(ProjectDocument(S((folder / "missing").string())).IsOpen());
        EXPECT_FALSE(ProjectDocument(S(folder.string())).IsOpen()) << "no bundle inside";
        fs::create_directories(folder / "Broken.xcodeproj");
        std::ofstream(folder / "Broken.xcodeproj" / "project.pbxproj") << "not a project";
        EXPECT_THROW(ProjectDocument(S((folder / "Broken.xcodeproj").string())), mrt::InvalidOperationException::Throwable);
        // The broken bundle has to go before the two good ones are written, or the folder search
        // could pick it and throw.
        fs::remove_all(folder / "Broken.xcodeproj");

        // Two bundles: the first the listing gives.
        WriteBundle("A.xcodeproj");
        WriteBundle("B.xcodeproj");
        std::string first;
        // The order of a directory listing is unspecified, so the expected bundle is taken from a
        // listing of the same folder and not assumed to be A.
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (first.empty() && e.path().extension() == ".xcodeproj")
                first = e.path().string();
        EXPECT_EQ(ProjectDocument(S(folder.string())).BundlePath()->ToUtf8(), first);

        // A relative folder (found from the working folder) is taken from
        // the data path without its marker, the given path put directly
        // after it.
        std::u16string data(mrt::ViewOf(VezozEngine::Application::get_dataPath()));
        // The search resumes at the position just erased, so a marker that forms there or follows
        // it is found as well.
        for (size_t at = data.find(ProjectDocument::kDataPathMarker); at != std::u16string::npos; at = data.find(ProjectDocument::kDataPathMarker, at))
            data.erase(at, ProjectDocument::kDataPathMarker.size());
        const std::string base = mrt::String::New(data)->ToUtf8();
        // The relative path is joined to this text with no separator between them, so the check
        // can work just where the text starts and ends with a slash. On other setups the rest is
        // skipped, and TearDown still runs.
        if (base.empty() || base.front() != '/' || base.back() != '/')
            GTEST_SKIP() << "the data path gives no folder: " << base;
        const fs::path relative = fs::path(base + "project-document-relative");
        fs::remove_all(relative);
        fs::create_directories(relative);
        fs::copy(folder / "A.xcodeproj", relative / "A.xcodeproj", fs::copy_options::recursive);
        const fs::path working = fs::current_path();
        // The working folder belongs to the whole process, so it is changed just for the
        // constructor. It is put back before the assertion, because a failed ASSERT leaves the
        // test at once.
        fs::current_path(base);
        ProjectDocument fromRelative(S("project-document-relative"));
        fs::current_path(working);
        ASSERT_TRUE(fromRelative.IsOpen());
        EXPECT_EQ(fromRelative.ProjectRootPath()->ToUtf8(), relative.string());
        fs::remove_all(relative);
    }

    TEST_F(ProjectDocumentTest, SavingWritesTheFormatsVersionsAndTheTablesInTheirOrder)
    {
        const fs::path bundle = WriteBundle("Game.xcodeproj");
        ProjectDocument document(S(bundle.string()));
        // The backup is made before Save, while the file still holds the old content.
        document.BackupProjectFile();
        EXPECT_TRUE(fs::exists(bundle / "project.pbxproj.backup"));
        document.Save();
        ProjectFileParser parser;
        // The saved file is decoded with the parser directly, so the checks see the raw table and
        // not the document's view of it.
        mrt::Ref<ProjectDictionary> top = parser.Decode(mrt::IO::File::ReadAllText(S((bundle / "project.pbxproj").string())));
        const std::vector<mrt::Ref<mrt::String>> keys = top->Keys();
        ASSERT_EQ(keys.size(), 5u);
        // "classes" appears although the fixture wrote no such key, so saving adds it.
        const char* order[] = {"archiveVersion", "classes", "objectVersion", "objects", "rootObject"};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(keys[i]->ToUtf8(), order[i]);
        EXPECT_EQ(mrt::Unbox<int32_t>(top->Get(S("objectVersion"))), 46) << "whatever the file held";
        // Build files, then the file references, the group, the target, the
        // root, the sources phase and the configurations.
        std::string kinds;
        // Collects the kinds in file order into one text, so a single comparison covers both the
        // order and the number of objects.
        mrt::Cast<ProjectDictionary>(top->Get(S("objects")))->ForEach([&kinds](const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>& v) {
            kinds += Utf8(mrt::Cast<ProjectDictionary>(v)->Get(S("isa"))) + " ";
        });
        EXPECT_EQ(kinds, "PBXBuildFile PBXFileReference PBXGroup PBXNativeTarget PBXProject PBXSourcesBuildPhase XCBuildConfiguration "
                         "XCBuildConfiguration ");
    }

    // Shows how build settings grow from nothing to text to list. The append calls return whether
    // something changed, and a text already present is replaced or kept as the first list item,
    // depending on the call.
    TEST_F(ProjectDocumentTest, BuildSettingsAppendQuoteAndSetByConfiguration)
    {
        ProjectDocument document(S(WriteBundle("Game.xcodeproj").string()));
        EXPECT_TRUE(document.AppendHeaderSearchPaths(List({"Plain/Path", "With Space/Headers", "After/**"})));
        EXPECT_TRUE(document.Modified());
        mrt::Ref<BuildConfigurationObject> debug;
        document.BuildConfigurations().ForEach([&debug](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) {
            // ForEach has no early exit, so the test for null is what keeps the first
            // configuration.
            if (!debug)
                debug = c;
        });
        // This is the live table inside the configuration, so the Set calls below change what the
        // later append calls find.
        mrt::Ref<ProjectDictionary> settings = mrt::Cast<ProjectDictionary>(debug->Data()->Get(S("buildSettings")));
        mrt::Ref<ProjectList> headers = mrt::Cast<ProjectList>(settings->Get(S("HEADER_SEARCH_PATHS")));
        ASSERT_EQ(headers->Count(), 3);
        EXPECT_EQ(Utf8((*headers)[0]), "Plain/Path") << "earlier paths are not quoted";
        EXPECT_EQ(Utf8((*headers)[1]), "\"With Space/Headers\"");
        EXPECT_EQ(Utf8((*headers)[2]), "\"After\"/**") << "the recursive suffix stays outside the quotes";

        EXPECT_TRUE(debug->AppendLinkerFlags(List({"-ObjC"})));
        EXPECT_FALSE(debug->AppendLinkerFlags(List({"-ObjC"}))) << "a flag once";
        // Both settings are plain texts here, and the append must turn them into lists. "-old"
        // with "-new" gives two items, while the empty text gives one.
        settings->Set(S("OTHER_CFLAGS"), S("-old"));
        settings->Set(S("OTHER_LDFLAGS"), S(""));
        debug->AppendCompilerFlags(List({"-new"}));
        debug->AppendLinkerFlags(List({"-new"}));
        EXPECT_EQ(mrt::Cast<ProjectList>(settings->Get(S("OTHER_CFLAGS")))->Count(), 2) << "the old text first";
        EXPECT_EQ(mrt::Cast<ProjectList>(settings->Get(S("OTHER_LDFLAGS")))->Count(), 1) << "an empty old text is dropped";
        settings->Set(S("SWIFT_VERSION"), S("4.0"));
        // Unlike the flag appends, this call drops the old text: "4.0" gives way and the list
        // holds just "5.0". Repeating it changes nothing and returns false.
        EXPECT_TRUE(debug->AddBuildSettingValue(S("SWIFT_VERSION"), S("5.0")));
        EXPECT_EQ(mrt::Cast<ProjectList>(settings->Get(S("SWIFT_VERSION")))->Count(), 1) << "a single text is replaced";
        EXPECT_FALSE(debug->AddBuildSettingValue(S("SWIFT_VERSION"), S("5.0")));
        EXPECT_EQ(debug->GetConfigurationSettings()->Count(), settings->Count());

        document.SetBuildSettingValue(S("ENABLE_BITCODE"), S("NO"), S("Release"));
        int withBitcode = 0;
        document.BuildConfigurations().ForEach([&withBitcode](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) {
            const mrt::Ref<mrt::Object> s = c->Data()->Find(S("buildSettings"));
            // Counts a configuration when it has settings and the key is among them, so a
            // configuration without settings adds 0.
            withBitcode += s && mrt::Cast<ProjectDictionary>(s)->ContainsKey(S("ENABLE_BITCODE")) ? 1 : 0;
        });
        EXPECT_EQ(withBitcode, 1) << "only the configuration of that name";
        // "All" is a special name that reaches both configurations; the one that already has the
        // value doesn't make the result false.
        EXPECT_TRUE(document.SetBuildSettingValue(S("ENABLE_BITCODE"), S("NO"), S("All")));
        withBitcode = 0;
        document.BuildConfigurations().ForEach([&withBitcode](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) {
            withBitcode += mrt::Cast<ProjectDictionary>(c->Data()->Get(S("buildSettings")))->ContainsKey(S("ENABLE_BITCODE")) ? 1 : 0;
        });
        EXPECT_EQ(withBitcode, 2);
    }
}

namespace ProjectDocumentTestsFile
{
    // Follows files from the disk into the project: a folder is added, then single files, groups,
    // a localized folder and embedded frameworks. The order matters, because the later steps rely
    // on references and phases that the earlier ones made.
    TEST_F(ProjectDocumentTest, FilesFoldersGroupsAndEmbeddedFrameworks)
    {
        const fs::path bundle = WriteBundle("Game.xcodeproj");
        // The target the embedding looks for, and a frameworks phase.
        {
            ProjectDocument setup(S(bundle.string()));
            setup.NativeTargets().ForEach([](const mrt::Ref<mrt::String>&, const mrt::Ref<NativeTargetObject>& t) {
                // The fixture names its target Tallow, and the embedding finds its target by this
                // constant, so the name is changed on disk before the real document opens.
                t->Data()->Set(S("name"), mrt::String::New(ProjectDocument::kMainTargetName));
            });
            mrt::Ref<FrameworksPhaseObject> frameworks = mrt::New<FrameworksPhaseObject>();
            setup.FrameworksPhases().Add(frameworks);
            setup.Save();
        }
        ProjectDocument document(S(bundle.string()));
        const fs::path plugins = folder / "Plugins";
        // The folder has one example for each case of the walk: a subfolder with a source file, a
        // resource bundle, a framework, a source file with its companion, and a library.
        fs::create_directories(plugins / "Nested");
        fs::create_directories(plugins / "Art.bundle");
        fs::create_directories(plugins / "Kit.framework");
        std::ofstream(plugins / "Bridge.mm") << "";
        std::ofstream(plugins / "Bridge.mm.meta") << "";
        std::ofstream(plugins / "Nested" / "Deep.m") << "";
        std::ofstream(plugins / "libkit.a") << "";

        // The item is a regular expression, so the dot is escaped and the end anchored. It matches
        // Bridge.mm.meta and leaves Bridge.mm alone.
        mrt::Ref<ProjectList> exclude = mrt::New<ProjectList>(S("\\.meta$"));
        EXPECT_TRUE(document.AddFolderTree(S(plugins.string()), nullptr, exclude, false, true));
        EXPECT_TRUE(document.FindFileReference(S("Bridge.mm")));
        EXPECT_FALSE(document.FindFileReference(S("Bridge.mm.meta"))) << "excluded by its pattern";
        EXPECT_FALSE(document.FindFileReference(S("Deep.m"))) << "not recursive";
        EXPECT_TRUE(document.FindFileReference(S("Art.bundle"))) << "a resource bundle whole, even not recursive";
        EXPECT_EQ(Utf8(document.FindFileReference(S("Bridge.mm"))->Path()), "Plugins/Bridge.mm") << "relative to the project's folder";
        // A second add of the same file adds nothing.
        const int32_t buildFiles = document.BuildFiles().Count();
        EXPECT_FALSE(document.AddFileReference(S((plugins / "Bridge.mm").string()), nullptr, S("SourceRoot"), true, false));
        EXPECT_EQ(document.BuildFiles().Count(), buildFiles);
        // A library joins the frameworks phase and every configuration's library search paths.
        EXPECT_TRUE(document.FindFileReference(S("libkit.a")));
        mrt::Ref<BuildConfigurationObject> any;
        // Keeps the last configuration. Any one will do, since the search path goes into each of
        // them.
        document.BuildConfigurations().ForEach([&any](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) { any = c; });
        mrt::Ref<ProjectList> libraries =
            mrt::Cast<ProjectList>(mrt::Cast<ProjectDictionary>(any->Data()->Get(S("buildSettings")))->Get(S("LIBRARY_SEARCH_PATHS")));
        // The path names the folder of libkit.a and not the file, and starts at the build variable
        // for the project's folder.
        EXPECT_EQ(Utf8((*libraries)[0]), "$(SRCROOT)/Plugins");
        // An SDK file need not exist.
        EXPECT_TRUE(document.AddFileReference(S("System/Library/Frameworks/Store.framework"), nullptr, S("Sdk"), true, true));
        // The file exists, so the error comes from the unknown tree name.
        EXPECT_THROW(document.AddFileReference(S((plugins / "Nested" / "Deep.m").string()), nullptr, S("Nowhere"), true, false),
                     mrt::ArgumentException::Throwable);

        // Groups are found under their parent only.
        mrt::Ref<GroupObject> a = document.FindOrCreateGroup(S("Shared"), nullptr, nullptr);
        // The same name under another parent makes a new group, and asking again at the root gives
        // the first one back. An empty name gives no group.
        mrt::Ref<GroupObject> b = document.FindOrCreateGroup(S("Shared"), nullptr, a);
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_EQ(document.FindOrCreateGroup(S("Shared"), nullptr, nullptr).Get(), a.Get());
        EXPECT_FALSE(document.FindOrCreateGroup(S(""), nullptr, nullptr));

        // A localized folder: one variant group per file and its region.
        const fs::path german = folder / "de.lproj";
        fs::create_directories(german);
        std::ofstream(german / "InfoPlist.strings") << "";
        std::ofstream(german / "Main.strings") << "";
        EXPECT_TRUE(document.AddFolderTree(S(german.string()), nullptr, nullptr, true, true));
        EXPECT_EQ(document.VariantGroups().Count(), 2);
        // The region comes from the folder name de.lproj and joins the list after the "en" that
        // the fixture put there.
        EXPECT_EQ(Utf8((*document.RootObject()->KnownRegions())[document.RootObject()->KnownRegions()->Count() - 1]), "de");

        // Embedding: one embed phase for the main target, reused.
        document.AddEmbeddedFramework(S("Kit.framework"));
        EXPECT_EQ(document.CopyFilesPhases().Count(), 0) << "no reference named so yet";
        EXPECT_TRUE(document.AddFileReference(S((plugins / "Kit.framework").string()), nullptr, S("SourceRoot"), true, false));
        document.AddEmbeddedFramework(S("Kit.framework"));
        // A second file goes into the phase that the first one made, so one phase remains.
        document.AddEmbeddedFramework(S("libkit.a"));
        ASSERT_EQ(document.CopyFilesPhases().Count(), 1);
        mrt::Ref<NativeTargetObject> target = document.FindNativeTarget(mrt::String::New(ProjectDocument::kMainTargetName));
        // The fixture gave its target no phases, so the single entry is the embed phase.
        EXPECT_EQ(mrt::Cast<ProjectList>(target->Data()->Get(S("buildPhases")))->Count(), 1);
        document.Save();
        // Opening the saved bundle again shows that the embedded objects also pass through the
        // encoder and the parser.
        EXPECT_TRUE(ProjectDocument(S(bundle.string())).FindFileReference(S("Kit.framework")));
    }
}


namespace ProjectDocumentTestsFile
{
    // Tells whether the build file of the named reference is linked weakly, by looking for "Weak"
    // among its attributes. A build file without settings counts as not weak. A reference of that
    // name must exist, as the lookup's result is used without a test for null.
    bool IsWeak(ProjectDocument& document, const char* name)
    {
        bool weak = false;
        const mrt::Ref<mrt::String> fileId = document.FindFileReference(S(name))->GetObjectId();
        document.BuildFiles().ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildFileObject>& b) {
            // Build files point at their reference by id, so the link is followed backwards by
            // comparing ids. If several match, the last one with settings decides.
            if (mrt::String::Equals(b->FileRefId(), fileId))
                if (mrt::Ref<mrt::Object> settings = b->Data()->Find(S("settings")))
                    weak = mrt::Cast<ProjectList>(mrt::Cast<ProjectDictionary>(settings)->Get(S("ATTRIBUTES")))->Contains(S("Weak"));
        });
        return weak;
    }

    // An exclusion pattern comes from a mod file: one that backtracks without
    // end on a file's path is given up at its step bound with an error that
    // names it, and the folder adds nothing past it.
    TEST_F(ProjectDocumentTest, AnExclusionPatternThatBacktracksWithoutEndIsGivenUp)
    {
        const fs::path bundle = WriteBundle("Game.xcodeproj");
        ProjectDocument document(S(bundle.string()));
        const fs::path hostile = folder / "Hostile";
        fs::create_directories(hostile);
        // The final "!" keeps the pattern from matching at the end, so the engine tries the ways
        // to split the run into pieces of one and two letters. Four letters have 5 splits; forty
        // have 165,580,141.
        std::ofstream(hostile / (std::string(40, 'a') + "!")) << "";
        std::string message;
        try
        {
            document.AddFolderTree(S(hostile.string()), nullptr, mrt::New<ProjectList>(S("(a|aa)+$")), false, true);
        }
        catch (const mrt::InvalidOperationException::Throwable& e)
        {
            // The text stays empty if nothing is thrown, and the prefix check below then fails.
            message = mrt::ToUtf8(e.Get()->GetMessage());
        }
        // The message shows the pattern inside a group that the document puts around it.
        EXPECT_EQ(message.rfind("The regular expression '(?:(a|aa)+$)' backtracks beyond its step limit", 0), 0u) << message;
        // A pattern of ordinary work is untouched by the bound.
        std::ofstream(hostile / "Kept.mm") << "";
        // The long name is removed so that the same pattern meets just a path it can refuse
        // quickly. The document that threw before is used again and still takes files.
        fs::remove(hostile / (std::string(40, 'a') + "!"));
        EXPECT_TRUE(document.AddFolderTree(S(hostile.string()), nullptr, mrt::New<ProjectList>(S("(a|aa)+$")), false, true));
        EXPECT_TRUE(document.FindFileReference(S("Kept.mm")));
    }

    // Applies one mod file that fills most sections and checks where each entry lands. Weak
    // markers are read differently for libraries and frameworks, and paths start from different
    // folders depending on their section.
    TEST_F(ProjectDocumentTest, AModIsAppliedSectionBySection)
    {
        const fs::path bundle = WriteBundle("Game.xcodeproj");
        {
            ProjectDocument setup(S(bundle.string()));
            // The fixture has no frameworks phase, so one is saved into the bundle before the
            // mod's libraries and frameworks are added.
            setup.FrameworksPhases().Add(mrt::New<FrameworksPhaseObject>());
            setup.Save();
        }
        mrt::Ref<PlistDictionary> info = mrt::New<PlistDictionary>();
        info->Add(S("CFBundleName"), S("Tallow"));
        // The file sits in the project's folder, next to the bundle, which is where the mod's
        // Info.plist section is applied.
        PlistCodec::WriteXml(info, S((folder / "Info.plist").string()));
        const fs::path plugin = folder / "Plugin";
        fs::create_directories(plugin);
        std::ofstream(plugin / "Bridge.mm") << "";
        const std::string modPath = (plugin / "Share.projmods").string();
        // The closing of the temporary stream at the end of this statement puts the mod on disk
        // before it is read. Sections with nothing to add are present as empty lists, which keeps
        // them apart from missing ones.
        std::ofstream(modPath) << R"({
            "libs": ["libz.tbd", "libsqlite3.tbd:weak", "libc++.tbd:strong"],
            "frameworks": ["Social.framework:weak", "Security.framework"],
            "files": ["Bridge.mm"],
            "folders": [],
            "headerpaths": ["$(SRCROOT)/Include", "Headers"],
            "compiler_flags": ["-fobjc-arc"],
            "linker_flags": ["-ObjC"],
            "embed_binaries": [],
            "Info.plist": {"CFBundleURLTypes": [{"name": "share", "schemes": ["tallow"]}]}
        })";
        ProjectDocument document(S(bundle.string()));
        document.ApplyModFile(S(modPath));
        // The marker must read "weak" for a library, so ":strong" has no effect, and it is cut
        // from the name that the reference is found by.
        EXPECT_TRUE(IsWeak(document, "libsqlite3.tbd"));
        EXPECT_FALSE(IsWeak(document, "libc++.tbd")) << "only the weak marker links weakly";
        EXPECT_TRUE(IsWeak(document, "Social.framework")) << "any text after a framework's colon";
        EXPECT_FALSE(IsWeak(document, "Security.framework"));
        // A library is given by its bare name and gets the SDK's library folder put in front.
        EXPECT_EQ(Utf8(document.FindFileReference(S("libz.tbd"))->Path()), "usr/lib/libz.tbd");
        EXPECT_TRUE(document.RootGroup()->HasChild(document.FindFileReference(S("Bridge.mm"))->GetObjectId())) << "no group name: the root group";
        // The group exists by now, so this call finds it and makes none. A new, empty group would
        // fail the check below.
        mrt::Ref<GroupObject> frameworks = document.FindOrCreateGroup(S("Frameworks"), nullptr, nullptr);
        EXPECT_TRUE(frameworks->HasChild(document.FindFileReference(S("Security.framework"))->GetObjectId()));

        mrt::Ref<BuildConfigurationObject> release;
        document.BuildConfigurations().ForEach([&release](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) {
            // The configuration is chosen by its name, because it is not the first one in the
            // table.
            if (Utf8(c->Data()->Get(S("name"))) == "Release")
                release = c;
        });
        mrt::Ref<ProjectDictionary> settings = mrt::Cast<ProjectDictionary>(release->Data()->Get(S("buildSettings")));
        mrt::Ref<ProjectList> headers = mrt::Cast<ProjectList>(settings->Get(S("HEADER_SEARCH_PATHS")));
        EXPECT_EQ(Utf8((*headers)[0]), "$(SRCROOT)/Include") << "a build variable stays as it is";
        EXPECT_EQ(Utf8((*headers)[1]), (plugin / "Headers").string()) << "others from the mod file's folder";
        EXPECT_TRUE(settings->ContainsKey(S("LD_RUNPATH_SEARCH_PATHS"))) << "an empty embed section still sets the run path";
        EXPECT_TRUE(mrt::Cast<ProjectList>(settings->Get(S("OTHER_LDFLAGS")))->Contains(S("-ObjC")));
        mrt::Ref<PlistDictionary> written = mrt::Cast<PlistDictionary>(PlistCodec::Read(S((folder / "Info.plist").string())));
        // The plist had no URL types before, so the single entry comes from the mod.
        EXPECT_EQ(mrt::Cast<PlistArray>(written->Get(S("CFBundleURLTypes")))->Count(), 1);

        std::ofstream(folder / "Empty.projmods") << "{}";
        // An empty table is refused with the engine's exception, and a table without its libraries
        // with an argument error.
        EXPECT_THROW(document.ApplyModFile(S((folder / "Empty.projmods").string())), VezozEngine::VezozException::Throwable);
        std::ofstream(folder / "NoLibs.projmods") << R"({"frameworks": []})";
        EXPECT_THROW(document.ApplyModFile(S((folder / "NoLibs.projmods").string())), mrt::ArgumentException::Throwable);

        // The text is split at the colons and the second part decides. In "libz.tbd:weak:extra"
        // the third part is ignored, while "other" leaves the flag off.
        const ModLibraryEntry plain(S("libz.tbd")), weak(S("libz.tbd:weak:extra")), other(S("libz.tbd:other"));
        EXPECT_FALSE(plain.weak);
        EXPECT_TRUE(weak.weak);
        EXPECT_EQ(weak.path->ToUtf8(), "libz.tbd");
        EXPECT_FALSE(other.weak);
    }
}

namespace ProjectDocumentTestsFile
{
    // A minimal project object: just the "isa" text by which the tables choose their entries.
    mrt::Ref<ProjectDictionary> Data(const char* kind)
    {
        mrt::Ref<ProjectDictionary> d = mrt::New<ProjectDictionary>();
        d->Add(S("isa"), S(kind));
        return d;
    }

    // Builds typed tables from one raw dictionary and checks three things: which kinds are taken,
    // in what order, and what remains after an append hits an id that is already there.
    TEST(ProjectTypedTables, TablesTakeTheirKindInTheirOrderAndAppendsStopAtTheFirstClash)
    {
        mrt::Ref<ProjectDictionary> objects = mrt::New<ProjectDictionary>();
        const mrt::Ref<mrt::String> b = S("BBBBBBBBBBBBBBBBBBBBBBBB"), a = S("AAAAAAAAAAAAAAAAAAAAAAAA");
        // The id starting with B goes in before the one starting with A, so insertion order and
        // sorted order give different results.
        objects->Add(b, Data("PBXGroup"));
        objects->Add(a, Data("PBXGroup"));
        objects->Add(S("CCCCCCCCCCCCCCCCCCCCCCCC"), Data("pbxgroup"));
        objects->Add(S("DDDDDDDDDDDDDDDDDDDDDDDD"), Data("PBXVariantGroup"));
        // The parameters are generic so that one lambda serves a table of any type, and the first
        // letter of an id is enough to tell the entries apart.
        auto order = [](const auto& table) {
            std::string out;
            table.ForEach([&out](const mrt::Ref<mrt::String>& id, const auto&) { out += id->ToUtf8().substr(0, 1); });
            return out;
        };
        // The first argument chooses the order: false keeps that of the dictionary, true sorts by
        // id.
        ObjectTable<GroupObject> hash(false, *objects), sorted(true, *objects);
        EXPECT_EQ(order(hash), "BA") << "the kind exactly, letter case and derived kinds apart";
        EXPECT_EQ(order(sorted), "AB");
        EXPECT_EQ(ObjectTable<SourcesPhaseObject>(false, *objects).Count(), 0);
        mrt::Ref<GroupObject> later = mrt::New<GroupObject>();
        // An empty id makes Add assign a new one. By the second Add the object has that id, so it
        // clashes with itself and the count stays at 3.
        later->id = S("");
        hash.Add(later);
        EXPECT_TRUE(ProjectObject::IsObjectId(later->GetObjectId())) << "a new id for an object without one";
        EXPECT_THROW(hash.Add(later), mrt::ArgumentException::Throwable);
        EXPECT_EQ(hash.Count(), 3);

        // The first pair already clashes, so the call throws before it has changed the table.
        EXPECT_THROW(hash.Append(hash), mrt::ArgumentException::Throwable);
        EXPECT_EQ(hash.Count(), 3) << "appending to itself changes nothing";
        mrt::Ref<ProjectDictionary> target = mrt::New<ProjectDictionary>();
        // The table yields B, then A, then the later object. B is added, A clashes with the entry
        // put here, and the third is not reached, so two entries remain.
        target->Add(a, S("taken"));
        EXPECT_THROW(hash.AppendTo(*target), mrt::ArgumentException::Throwable);
        EXPECT_EQ(target->Count(), 2) << "the pair before the clash stays";
        mrt::Ref<ProjectDictionary> rebuilt = mrt::New<ProjectDictionary>();
        sorted.AppendTo(*rebuilt);
        mrt::Ref<GroupObject> first;
        sorted.ForEach([&first](const mrt::Ref<mrt::String>&, const mrt::Ref<GroupObject>& g) {
            if (!first)
                first = g;
        });
        // Comparing the pointers shows that AppendTo shares the elements instead of copying them,
        // so a change through one table is seen in the other.
        EXPECT_EQ(rebuilt->Get(a).Get(), first.Get()) << "the same element in the rebuilt table";

        // The same call gave an empty table above. The kind is read for each entry while the table
        // is built, so one entry without it is enough to throw, even if no entry is of the wanted
        // kind.
        objects->Add(S("EEEEEEEEEEEEEEEEEEEEEEEE"), mrt::New<ProjectDictionary>());
        EXPECT_THROW(ObjectTable<SourcesPhaseObject>(false, *objects), mrt::KeyNotFoundException::Throwable)
            << "an entry without a kind stops every table";
    }
}
