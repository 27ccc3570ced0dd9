/*
 * Checks the project object model by building objects in memory and reading back the entries of
 * their data dictionaries. The tests cover fresh ids, build files, file references with groups and
 * the root, and objects made over existing data. Utf8 and Settings fetch stored values in a
 * comparable form, while a Log at the top of a test records what the engine logs, so the warnings
 * and errors a step raises can be counted. Steps within a test build on one another: later counts
 * rely on entries left by earlier calls.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Runtime/Logging/LogSystem.h"
#include "game/plugin-helpers/project-tool/ProjectObjects.h"

namespace ProjectObjectsTestsFile
{
    using namespace Game::ProjectTool;

    // The game's test engine registers the model's classes with the game's.
    using ProjectObjects = ::testing::Test;

    // A null value becomes "<nothing>", so an absent entry shows up as a readable mismatch instead
    // of a null dereference.
    std::string Utf8(const mrt::Ref<mrt::Object>& v) { return v ? mrt::Cast<mrt::String>(v)->ToUtf8() : std::string("<nothing>"); }
    mrt::Ref<ProjectDictionary> Settings(const mrt::Ref<ProjectObject>& o) { return mrt::Cast<ProjectDictionary>(o->Data()->Find(mrt::Str("settings"))); }

    // The engine log's lines while it lives, by type.
    struct Log
    {
        // The callback gets this object's address as its context, so the destructor has to
        // unregister the same pair before the object dies.
        Log() { RegisterLogCallback(&Log::Record, this); }
        ~Log() { UnregisterLogCallback(&Log::Record, this); }
        static void Record(void* self, const LogEntry& entry, LogType type, bool)
        {
            // Warnings and errors go to their own lists, and other types to lines. A null message
            // is stored as an empty string, so it still counts.
            auto* log = static_cast<Log*>(self);
            (type == kLogTypeWarning ? log->warnings : type == kLogTypeError ? log->errors : log->lines).push_back(entry.message ? entry.message : "");
        }
        std::vector<std::string> lines, warnings, errors;
    };

    TEST_F(ProjectObjects, IdentifiersAreFresh24DigitHex)
    {
        std::set<std::u16string> seen;
        for (int i = 0; i < 10000; ++i)
        {
            mrt::Ref<mrt::String> id = ProjectObject::NewObjectId();
            // ASSERT rather than EXPECT ends the test at the first bad id instead of reporting up
            // to 10000 failures.
            ASSERT_EQ(id->Length(), 24);
            for (const char16_t c : id->View())
                ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << id->ToUtf8();
            ASSERT_TRUE(ProjectObject::IsObjectId(id));
            // insert reports false for a repeated id. The set needs its own copy of the
            // characters, since the view ends with the id at the end of this pass.
            ASSERT_TRUE(seen.insert(std::u16string(id->View())).second);
        }
        // This text has the right length of 24 but ends in G, so only the digit check can refuse
        // it; the next has valid digits but only four of them.
        EXPECT_FALSE(ProjectObject::IsObjectId(mrt::Str("00112233445566778899AABG")));
        EXPECT_FALSE(ProjectObject::IsObjectId(mrt::Str("0011")));
        EXPECT_THROW(ProjectObject::IsObjectId(nullptr), mrt::ArgumentNullException::Throwable);
    }

    TEST_F(ProjectObjects, BuildFilesCarryFlagsAttributesAndTheWeakMark)
    {
        Log log;
        mrt::Ref<FileReferenceObject> reference = mrt::New<FileReferenceObject>(mrt::Str("Libraries/Plugin.mm"), TreeKind::SourceRoot);
        // Set before the build file is made, which takes the flags over at construction. The
        // commas separate "-a", "" and "-b"; joined with spaces they give two blanks in a row.
        reference->compilerFlags = mrt::Str("-a,,-b");
        mrt::Ref<BuildFileObject> file = mrt::New<BuildFileObject>(reference, false);
        EXPECT_EQ(Utf8(file->FileRefId()), reference->GetObjectId()->ToUtf8());
        EXPECT_EQ(Utf8(Settings(file)->Find(mrt::Str("COMPILER_FLAGS"))), "-a  -b") << "three flags, the second empty";
        // False means the flag was already there, and the stored text stays as it was.
        EXPECT_FALSE(file->AddCompilerFlag(mrt::Str("-a")));
        EXPECT_EQ(Utf8(Settings(file)->Find(mrt::Str("COMPILER_FLAGS"))), "-a  -b");
        EXPECT_TRUE(file->AddCompilerFlag(mrt::Str("-c")));
        EXPECT_EQ(Utf8(Settings(file)->Find(mrt::Str("COMPILER_FLAGS"))), "-a  -b -c");

        file->AddCopyAttributes();
        // The second call adds its two entries again, giving 2 + 2 = 4. The weak mark then adds
        // one entry and takes one away, 4 to 5 to 4.
        file->AddCopyAttributes();
        mrt::Ref<ProjectList> attributes = mrt::Cast<ProjectList>(Settings(file)->Find(mrt::Str("ATTRIBUTES")));
        EXPECT_EQ(attributes->Count(), 4) << "no duplicate check";
        EXPECT_TRUE(file->SetWeakLink(true));
        // The list fetched earlier shows the change without a new lookup, so SetWeakLink edits the
        // stored list in place.
        EXPECT_EQ(attributes->Count(), 5);
        EXPECT_TRUE(file->SetWeakLink(false));
        EXPECT_EQ(attributes->Count(), 4);

        mrt::Ref<BuildFileObject> plain = mrt::New<BuildFileObject>(mrt::New<FileReferenceObject>(mrt::Str("a.m"), TreeKind::Group), false);
        EXPECT_FALSE(plain->ContainsKey(mrt::Str("settings"))) << "not weak on a fresh build file adds nothing";
        EXPECT_THROW(mrt::New<BuildFileObject>(mrt::Ref<FileReferenceObject>(), true), mrt::ArgumentNullException::Throwable);

        // A settings entry of the wrong shape aborts the operation.
        plain->Data()->Set(mrt::Str("settings"), mrt::Str("oops"));
        // The stored string is not a dictionary, so the cast throws. The failure reaches the
        // caller as an exception and leaves no error in the log.
        EXPECT_THROW(plain->AddCompilerFlag(mrt::Str("-x")), mrt::InvalidCastException::Throwable);
        EXPECT_TRUE(log.errors.empty());
    }

    TEST_F(ProjectObjects, FileReferencesGroupsAndRoots)
    {
        Log log;
        // The leading slash overrides the requested SourceRoot. Name, file type and build phase
        // all follow from the last path component, Kit.framework.
        mrt::Ref<FileReferenceObject> absolute = mrt::New<FileReferenceObject>(mrt::Str("/opt/kit/Kit.framework"), TreeKind::SourceRoot);
        EXPECT_EQ(Utf8(absolute->Data()->Find(mrt::Str("sourceTree"))), "<absolute>");
        EXPECT_EQ(Utf8(absolute->Name()), "Kit.framework");
        EXPECT_EQ(Utf8(absolute->Data()->Find(mrt::Str("lastKnownFileType"))), "wrapper.framework");
        EXPECT_EQ(Utf8(absolute->buildPhase), "PBXFrameworksBuildPhase");
        mrt::Ref<FileReferenceObject> header = mrt::New<FileReferenceObject>(mrt::Str("Kit.h"), TreeKind::Group);
        EXPECT_FALSE(header->buildPhase) << "headers join no phase";
        EXPECT_TRUE(log.warnings.empty());
        // An unknown extension is no failure: the object is made without lastKnownFileType and one
        // warning is logged.
        mrt::Ref<FileReferenceObject> odd = mrt::New<FileReferenceObject>(mrt::Str("notes.xyz"), TreeKind::Group);
        EXPECT_FALSE(odd->ContainsKey(mrt::Str("lastKnownFileType")));
        EXPECT_EQ(log.warnings.size(), 1u);
        // A type set by hand goes under explicitFileType, a different key from the one derived
        // from the extension.
        odd->SetFileType(mrt::Str("text"));
        EXPECT_EQ(Utf8(odd->Data()->Find(mrt::Str("explicitFileType"))), "text");

        // Without a path the requested SOURCE_ROOT is not kept: the tree is "<group>" and no path
        // entry is written.
        mrt::Ref<GroupObject> group = mrt::New<GroupObject>(mrt::Str("Plugins"), nullptr, mrt::Str("SOURCE_ROOT"));
        EXPECT_EQ(Utf8(group->SourceTree()), "<group>");
        EXPECT_FALSE(group->ContainsKey(mrt::Str("path")));
        EXPECT_EQ(Utf8(group->AddChild(absolute)), absolute->GetObjectId()->ToUtf8());
        // A refused child gives null, where an accepted one gives its id.
        EXPECT_FALSE(group->AddChild(mrt::New<BuildFileObject>(absolute, false))) << "only files and groups";
        EXPECT_TRUE(group->HasChild(absolute->GetObjectId()));
        group->RemoveChild(absolute->GetObjectId());
        EXPECT_FALSE(group->HasChild(absolute->GetObjectId()));
        mrt::Ref<GroupObject> bare = mrt::New<GroupObject>();
        // With the children entry gone, HasChild still answers false, but the query itself writes
        // an empty list back into the data.
        bare->Remove(mrt::Str("children"));
        EXPECT_FALSE(bare->HasChild(absolute->GetObjectId()));
        EXPECT_TRUE(mrt::As<ProjectList>(bare->Data()->Find(mrt::Str("children")))) << "an empty list is left behind";

        mrt::Ref<ProjectRootObject> root = mrt::New<ProjectRootObject>();
        root->AddRegion(mrt::Str("en"));
        root->AddRegion(mrt::Str("de"));
        ASSERT_EQ(root->KnownRegions()->Count(), 2);
        EXPECT_EQ(Utf8((*root->KnownRegions())[1]), "de");
        // A new root has no main group yet, and asking for it throws instead of returning null.
        EXPECT_THROW(root->MainGroupId(), mrt::KeyNotFoundException::Throwable);
    }

    TEST_F(ProjectObjects, LoadedDataKeepTheirKindAndTheirEntries)
    {
        Log log;
        mrt::Ref<ProjectDictionary> data = mrt::New<ProjectDictionary>();
        data->Add(mrt::Str("isa"), mrt::Str("PBXGroup"));
        data->Add(mrt::Str("name"), mrt::Str("Mixed"));
        const mrt::Ref<mrt::String> id = mrt::Str("0123456789ABCDEF01234567");
        // The data say PBXGroup but are wrapped as a file reference. The valid id and the stored
        // kind are kept, and the mismatch is logged as one error.
        mrt::Ref<FileReferenceObject> object = mrt::New<FileReferenceObject>(id, data);
        EXPECT_EQ(object->GetObjectId()->ToUtf8(), id->ToUtf8());
        EXPECT_EQ(Utf8(object->Data()->Find(mrt::Str("isa"))), "PBXGroup") << "the data's kind stands";
        EXPECT_EQ(log.errors.size(), 1u);
        // Here kind and class agree, so the error count stays at one even though the unusable id
        // is replaced.
        mrt::Ref<GroupObject> fine = mrt::New<GroupObject>(mrt::Str("not an id"), data);
        EXPECT_TRUE(ProjectObject::IsObjectId(fine->GetObjectId())) << "a fresh id for one that is none";
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_THROW(mrt::New<GroupObject>(id, mrt::Ref<ProjectDictionary>()), mrt::ArgumentNullException::Throwable);
        // Add refuses a key that exists, whereas Set, used further down, replaces the value.
        EXPECT_THROW(object->Add(mrt::Str("name"), mrt::Str("again")), mrt::ArgumentException::Throwable);

        mrt::Ref<CopyFilesPhaseObject> embed = mrt::New<CopyFilesPhaseObject>(2147483647);
        EXPECT_EQ(Utf8(embed->Data()->Find(mrt::Str("name"))), "Embed Frameworks");
        EXPECT_EQ(mrt::Unbox<int32_t>(embed->Data()->Find(mrt::Str("dstSubfolderSpec"))), 10);
        // The files entry is absent until the first build file is added, and HasBuildFile copes
        // with that by answering false.
        EXPECT_FALSE(embed->ContainsKey(mrt::Str("files")));
        mrt::Ref<BuildFileObject> file = mrt::New<BuildFileObject>(mrt::New<FileReferenceObject>(mrt::Str("a.m"), TreeKind::Group), false);
        EXPECT_FALSE(embed->HasBuildFile(file->GetObjectId()));
        embed->AddBuildFile(file);
        EXPECT_TRUE(embed->HasBuildFile(file->GetObjectId()));
        embed->Data()->Set(mrt::Str("files"), mrt::Str("not a list"));
        EXPECT_THROW(embed->AddBuildFile(file), mrt::InvalidCastException::Throwable);

        // Keys go in as B, A but come out sorted, so the plain dictionary receives A first.
        mrt::Ref<SortedProjectDictionary> sorted = mrt::New<SortedProjectDictionary>();
        sorted->Add(mrt::Str("B"), nullptr);
        sorted->Add(mrt::Str("A"), nullptr);
        mrt::Ref<ProjectDictionary> merged = mrt::New<ProjectDictionary>();
        merged->Append(*sorted);
        EXPECT_EQ(merged->Keys()[0]->ToUtf8(), "A");
        // A null value still occupies its key, so adding A again throws.
        EXPECT_THROW(sorted->Add(mrt::Str("A"), nullptr), mrt::ArgumentException::Throwable);
    }
}
