/*
 * Opens a project bundle, decodes its project file into tables of objects, edits them in memory
 * and writes the file back. The constructor finds the bundle and fills m_Objects, m_RootObject and
 * m_RootGroup; it can return early with some of them null, and later calls depend on what was set.
 * Edits go through typed tables such as Groups() and BuildFiles(), and Save gathers these into one
 * object table before encoding. Folders are added by walking them down to AddFileReference, which
 * also ties a file to its build phases. Embedding a framework needs its file reference to be there
 * first.
 */
#include "game/plugin-helpers/project-tool/ProjectDocument.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/IO.h"
#include "Platform/ManagedRuntime/Regex.h"
#include "game/plugin-helpers/project-tool/ProjectFileParser.h"
#include "game/plugin-helpers/project-tool/ProjectText.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"

namespace Game::ProjectTool
{
    namespace VE = VezozEngine;
    namespace fs = std::filesystem;

    namespace
    {
        constexpr const char16_t* kArchiveVersion = u"archiveVersion";
        constexpr const char16_t* kClasses = u"classes";
        constexpr const char16_t* kObjectVersion = u"objectVersion";
        constexpr const char16_t* kNameEntry = u"name";
        constexpr const char16_t* kActionMask = u"buildActionMask";

        // The size is compared first, because the subtraction would wrap around for a text shorter
        // than the ending.
        bool EndsWith(std::u16string_view text, std::u16string_view end)
        {
            return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
        }
    }

    // Takes either the bundle itself or a folder that holds one. A missing folder or bundle only
    // logs a warning and leaves the document unopened, while a project file that does not decode
    // raises.
    ProjectDocument::ProjectDocument(const mrt::Ref<mrt::String>& path)
    {
        if (!path)
            mrt::Throw<mrt::ArgumentNullException>("path");
        const std::string given = path->ToUtf8();
        std::error_code ec;
        if (!fs::is_directory(given, ec))
        {
            VE::Debug::LogWarning(mrt::Str("Project document: no folder at " + given));
            return;
        }
        std::u16string trimmed(path->View());
        // Trailing slashes would hide the bundle's suffix from the test below. The size check
        // keeps a lone / from being trimmed to nothing.
        while (trimmed.size() > 1 && trimmed.back() == u'/')
            trimmed.pop_back();
        if (EndsWith(trimmed, kBundleSuffix))
        {
            VE::Debug::Log(mrt::Str("Project document: opening the bundle " + given));
            m_BundlePath = mrt::String::New(trimmed);
            m_ProjectRootPath = mrt::IO::Path::GetDirectoryName(m_BundlePath);
        }
        else
        {
            VE::Debug::Log(mrt::Str("Project document: looking for a bundle in " + given));
            std::string first;
            // The first match wins, and directory iteration has no defined order, so a folder with
            // several bundles may give any one of them. If the folder cannot be opened, the error
            // code form yields an empty range and the search ends without a match.
            for (const fs::directory_entry& entry : fs::directory_iterator(given, ec))
                if (entry.is_directory() && EndsWith(mrt::Str(entry.path().filename().string())->View(), kBundleSuffix))
                {
                    first = entry.path().string();
                    break;
                }
            if (first.empty())
            {
                VE::Debug::LogWarning(mrt::Str("Project document: no project bundle in " + given));
                return;
            }
            std::u16string root = trimmed;
            // A root that is not absolute is put behind the application's data path, from which
            // each occurrence of the marker is cut first.
            if (root.empty() || root.front() != u'/')
            {
                std::u16string data(mrt::ViewOf(VE::Application::get_dataPath()));
                // The search goes on at the same index after an erase, because the text behind the
                // cut has moved there.
                for (size_t at = data.find(kDataPathMarker); at != std::u16string::npos; at = data.find(kDataPathMarker, at))
                    data.erase(at, kDataPathMarker.size());
                root = data + root;
            }
            m_ProjectRootPath = mrt::String::New(root);
            m_BundlePath = mrt::Str(first);
        }
        const mrt::Ref<mrt::String> file = ProjectFilePath();
        ProjectFileParser parser;
        mrt::Ref<ProjectDictionary> top = parser.Decode(mrt::IO::File::ReadAllText(file));
        if (!top)
            mrt::Throw<mrt::InvalidOperationException>("Project document: the project file does not decode: " + given);
        m_Top = top;
        // Without an objects entry only m_Top is set. m_Objects stays null, and GetObject and
        // RebuildObjectTable raise on that.
        const mrt::Ref<mrt::Object> objects = top->Find(ProjectText(ProjectFileParser::kObjectsKey));
        if (!objects)
        {
            VE::Debug::Log(mrt::Str("Project document: the project file holds no objects (" + std::to_string(top->Count()) + " top-level entries)"));
            return;
        }
        m_Objects = mrt::Cast<ProjectDictionary>(objects);
        m_Modified = false;
        m_RootObjectKey = mrt::As<mrt::String>(top->Find(ProjectText(ProjectFileParser::kRootObjectKey)));
        // Here the objects are loaded but m_RootObject stays null, so GetObject works while Save
        // raises in RebuildObjectTable.
        if (mrt::String::IsNullOrEmpty(m_RootObjectKey))
        {
            VE::Debug::LogWarning(mrt::Str("Project document: the project file names no root object."));
            return;
        }
        // The root object has to come first, since it names the main group. That group becomes
        // m_RootGroup, the parent used wherever a caller passes none.
        m_RootObject = mrt::New<ProjectRootObject>(m_RootObjectKey, mrt::Cast<ProjectDictionary>(m_Objects->Get(m_RootObjectKey)));
        const mrt::Ref<mrt::String> mainGroup = m_RootObject->MainGroupId();
        m_RootGroup = mrt::New<GroupObject>(mainGroup, mrt::Cast<ProjectDictionary>(m_Objects->Get(mainGroup)));
    }

    mrt::Ref<mrt::String> ProjectDocument::ProjectFilePath() const
    {
        return mrt::IO::Path::Combine(m_BundlePath, mrt::String::New(kProjectFileName));
    }

    mrt::Ref<mrt::Object> ProjectDocument::GetObject(const mrt::Ref<mrt::String>& id) const
    {
        if (!m_Objects)
            mrt::Throw<mrt::InvalidOperationException>("The project document is not open.");
        return m_Objects->Get(id);
    }

    // Compares whole names and keeps the first match in table order. ForEach runs through to the
    // end, so the test on found stops later matches from replacing the first. Files without a name
    // are passed over.
    mrt::Ref<FileReferenceObject> ProjectDocument::FindFileReference(const mrt::Ref<mrt::String>& name)
    {
        if (mrt::String::IsNullOrEmpty(name))
            return nullptr;
        mrt::Ref<FileReferenceObject> found;
        FileReferences().ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<FileReferenceObject>& file) {
            const mrt::Ref<mrt::String> fileName = file->Name();
            if (!found && !mrt::String::IsNullOrEmpty(fileName) && mrt::String::Equals(fileName, name))
                found = file;
        });
        return found;
    }

    mrt::Ref<NativeTargetObject> ProjectDocument::FindNativeTarget(const mrt::Ref<mrt::String>& name)
    {
        mrt::Ref<NativeTargetObject> found;
        NativeTargets().ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<NativeTargetObject>& target) {
            if (!found && mrt::String::Equals(mrt::Cast<mrt::String>(target->Data()->Get(ProjectText(kNameEntry))), name))
                found = target;
        });
        return found;
    }

    // Gives the mask of the first copy phase, for FindOrCreateEmbedPhase to reuse in a phase it
    // creates, or 0 when the project has no copy phase.
    int32_t ProjectDocument::CopyPhaseActionMask()
    {
        int32_t mask = 0;
        bool first = true;
        CopyFilesPhases().ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<CopyFilesPhaseObject>& phase) {
            if (first)
                mask = mrt::Unbox<int32_t>(phase->Data()->Get(ProjectText(kActionMask)));
            first = false;
        });
        return mask;
    }

    // Replaces m_Objects with a new table made of the typed tables, the root object and then
    // whatever else had been read. As every id missing from the typed tables is carried over,
    // taking an object out of its typed table alone does not remove it from the saved file; it
    // must leave m_Objects as well.
    void ProjectDocument::RebuildObjectTable()
    {
        if (!m_Objects || !m_RootObject)
            mrt::Throw<mrt::InvalidOperationException>("The project document is not open.");
        mrt::Ref<ProjectDictionary> rebuilt = mrt::New<ProjectDictionary>();
        BuildFiles().AppendTo(*rebuilt);
        CopyFilesPhases().AppendTo(*rebuilt);
        FileReferences().AppendTo(*rebuilt);
        FrameworksPhases().AppendTo(*rebuilt);
        Groups().AppendTo(*rebuilt);
        NativeTargets().AppendTo(*rebuilt);
        // The root object is held on its own and not in a typed table, so it is added by hand.
        rebuilt->Add(m_RootObject->GetObjectId(), m_RootObject->Data());
        ResourcesPhases().AppendTo(*rebuilt);
        ShellScriptPhases().AppendTo(*rebuilt);
        SourcesPhases().AppendTo(*rebuilt);
        VariantGroups().AppendTo(*rebuilt);
        BuildConfigurations().AppendTo(*rebuilt);
        ConfigurationLists().AppendTo(*rebuilt);
        // The kinds the tables leave out (targets' dependencies, proxies and
        // the like) come along as they were read, so a save loses nothing.
        m_Objects->ForEach([&rebuilt](const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::Object>& value) {
            // The typed tables were added first, so their current version of an object wins over
            // the entry in the old table.
            if (!rebuilt->ContainsKey(id))
                rebuilt->Add(id, value);
        });
        m_Objects = rebuilt;
    }

    void ProjectDocument::DeleteFileIfPresent(const mrt::Ref<mrt::String>& path)
    {
        if (mrt::IO::File::Exists(path))
            mrt::IO::File::Delete(path);
    }

    // Encoding finishes before the path is touched, so a value that cannot be encoded raises
    // without creating a file.
    void ProjectDocument::WriteProjectFile(const mrt::Ref<ProjectDictionary>& top, const mrt::Ref<mrt::String>& path)
    {
        ProjectFileParser parser;
        const mrt::Ref<mrt::String> text = parser.Encode(top, true);
        if (!text)
            mrt::Throw<mrt::InvalidOperationException>("Project document: the project holds a value the file cannot write.");
        mrt::IO::File::WriteAllText(path, text);
    }

    // Builds the top level afresh around the object table and swaps the result in for the project
    // file. The document must have been opened with a root object, or RebuildObjectTable raises
    // before anything on disk has changed.
    void ProjectDocument::Save()
    {
        mrt::Ref<ProjectDictionary> top = mrt::New<ProjectDictionary>();
        top->Add(ProjectText(kArchiveVersion), mrt::BoxValue(int32_t(1)));
        top->Add(ProjectText(kClasses), mrt::New<ProjectDictionary>());
        top->Add(ProjectText(kObjectVersion), mrt::BoxValue(int32_t(46)));
        // Must run before the next line, because it puts a new table into m_Objects; adding the
        // objects earlier would save the old table without the edits.
        RebuildObjectTable();
        top->Add(ProjectText(ProjectFileParser::kObjectsKey), m_Objects);
        top->Add(ProjectText(ProjectFileParser::kRootObjectKey), m_RootObjectKey);
        // Written beside the project file and moved over it, so a write that
        // fails leaves the old file in place.
        const mrt::Ref<mrt::String> target = ProjectFilePath();
        const mrt::Ref<mrt::String> partial = mrt::String::Concat(target, mrt::Str(".partial"));
        // Clears away a partial file that an interrupted save may have left behind.
        DeleteFileIfPresent(partial);
        WriteProjectFile(top, partial);
        // Deleted only now that the new file is complete, and before the move so that the name is
        // free.
        DeleteFileIfPresent(target);
        mrt::IO::File::Move(partial, target);
    }

    // Copies the project file as it stands on disk, without unsaved edits, so it has to run before
    // Save to keep the former content. The copy is told not to overwrite, which is why an older
    // backup is deleted first; only one backup is kept.
    void ProjectDocument::BackupProjectFile()
    {
        const mrt::Ref<mrt::String> backup = mrt::IO::Path::Combine(m_BundlePath, mrt::String::New(kBackupFileName));
        DeleteFileIfPresent(backup);
        mrt::IO::File::Copy(ProjectFilePath(), backup, false);
    }

    // Runs one edit on each build configuration. It marks the document as modified and returns
    // true in every case, even if there are no configurations or the edit changed nothing. The
    // Append methods below are thin wrappers that supply the edit.
    template <class F> bool ProjectDocument::ForEachConfiguration(F&& f)
    {
        BuildConfigurations().ForEach([&f](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) { f(*c); });
        m_Modified = true;
        return true;
    }

    bool ProjectDocument::AppendHeaderSearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        VE::Debug::Log(mrt::Str("Project document: header search paths " + TextUtf8(paths->ToString())));
        // The same list object is handed to each configuration in turn.
        return ForEachConfiguration([&paths](BuildConfigurationObject& c) { c.AppendHeaderSearchPaths(paths); });
    }

    bool ProjectDocument::AppendLibrarySearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        VE::Debug::Log(mrt::Str("Project document: library search paths " + TextUtf8(paths->ToString())));
        return ForEachConfiguration([&paths](BuildConfigurationObject& c) { c.AppendLibrarySearchPaths(paths); });
    }

    bool ProjectDocument::AppendFrameworkSearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        return ForEachConfiguration([&paths](BuildConfigurationObject& c) { c.AppendFrameworkSearchPaths(paths); });
    }

    bool ProjectDocument::AppendCompilerFlags(const mrt::Ref<ProjectList>& flags)
    {
        return ForEachConfiguration([&flags](BuildConfigurationObject& c) { c.AppendCompilerFlags(flags); });
    }

    bool ProjectDocument::AppendLinkerFlags(const mrt::Ref<ProjectList>& flags)
    {
        return ForEachConfiguration([&flags](BuildConfigurationObject& c) { c.AppendLinkerFlags(flags); });
    }

    bool ProjectDocument::SetBuildSettingValue(const mrt::Ref<mrt::String>& setting, const mrt::Ref<mrt::String>& value,
                                               const mrt::Ref<mrt::String>& configuration)
    {
        VE::Debug::Log(mrt::Str("Project document: set " + TextUtf8(setting) + " " + TextUtf8(value) + " " + TextUtf8(configuration)));
        // One reserved name stands for every configuration; any other must equal a configuration's
        // name exactly, and a name that matches none changes nothing.
        const bool all = mrt::String::Equals(configuration, ProjectText(kAllConfigurations));
        BuildConfigurations().ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) {
            const mrt::Ref<mrt::String> name = mrt::Cast<mrt::String>(c->Data()->Get(ProjectText(kNameEntry)));
            if (all || mrt::String::Equals(name, configuration))
            {
                c->AddBuildSettingValue(setting, value);
                m_Modified = true;
            }
        });
        return m_Modified;
    }
}

// ---- files, folders, groups and embedded frameworks ----


namespace Game::ProjectTool
{
    namespace
    {
        namespace fs = std::filesystem;

        // The position in this table is cast straight to TreeKind, so the names must stay in the
        // order of the enumerators: Sdk sits at index 4 and becomes the kind with value 4. A new
        // kind also needs the loop bound raised. A name not in the table raises.
        TreeKind ParseTree(const mrt::Ref<mrt::String>& text)
        {
            static const char16_t* const kNames[] = {u"Absolute", u"Group", u"BuiltProducts", u"Developer", u"Sdk", u"SourceRoot"};
            for (int32_t i = 0; i < 6; ++i)
                if (mrt::ViewOf(text) == kNames[i])
                    return static_cast<TreeKind>(i);
            mrt::Throw<mrt::ArgumentException>("No source tree is named '" + (text ? text->ToUtf8() : std::string()) + "'.");
        }

        bool SameText(const mrt::Ref<mrt::String>& a, const std::u16string_view b) { return mrt::ViewOf(a) == b; }

        // The relative reference from a folder (ending in a separator) to a
        // path, both absolute: shared leading folders dropped, one ".." for
        // each folder of the base left.
        std::string RelativeReference(const std::string& baseFolder, const std::string& target)
        {
            // Empty parts are dropped, so double slashes and the closing slash of the base folder
            // make no difference. The parts . and .. are kept as ordinary names and not resolved.
            auto split = [](const std::string& p) {
                std::vector<std::string> parts;
                size_t start = 0;
                for (size_t i = 0; i <= p.size(); ++i)
                    if (i == p.size() || p[i] == '/')
                    {
                        if (i > start)
                            parts.push_back(p.substr(start, i - start));
                        start = i + 1;
                    }
                return parts;
            };
            const std::vector<std::string> base = split(baseFolder), to = split(target);
            // With base /a/b/c/ and target /a/d/e.m one part is shared. The two left in the base
            // give two steps up, and the result is ../../d/e.m. Equal paths give an empty text.
            size_t common = 0;
            while (common < base.size() && common < to.size() && base[common] == to[common])
                ++common;
            std::string out;
            for (size_t i = common; i < base.size(); ++i)
                out += "../";
            for (size_t i = common; i < to.size(); ++i)
                out += to[i] + (i + 1 < to.size() ? "/" : "");
            return out;
        }

        // Backtracking steps one path may cost the exclusion patterns: far
        // beyond what a pattern of names and suffixes needs on a path, and
        // reached within milliseconds by one from a hostile mod file.
        constexpr uint32_t kExclusionStepLimit = 200000;

        // The exclusion patterns as one expression; none gives nothing.
        mrt::Ref<mrt::Text::RegularExpressions::Regex> Exclusion(const mrt::Ref<ProjectList>& patterns)
        {
            // Each pattern gets a non-capturing group of its own before being joined with a bar,
            // so it stays one unit: x and y|z become (?:x)|(?:y|z). The expression is not
            // anchored, so a pattern matches anywhere in a path unless it carries its own anchors.
            std::u16string joined;
            for (const mrt::Ref<mrt::Object>& p : patterns->Items())
                joined += (joined.empty() ? u"" : u"|") + std::u16string(u"(?:") + std::u16string(mrt::Cast<mrt::String>(p)->View()) + u")";
            return joined.empty() ? nullptr : mrt::New<mrt::Text::RegularExpressions::Regex>(mrt::String::New(joined), mrt::Text::RegularExpressions::RegexOptions::None,
                                                                                        kExclusionStepLimit);
        }

        // Lists one level only, as full paths in no defined order, and either the folders or
        // everything else. This form of the iterator takes no error code, so a folder that cannot
        // be read raises.
        std::vector<std::string> Listing(const std::string& folder, bool folders)
        {
            std::vector<std::string> out;
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                if (folders ? e.is_directory() : !e.is_directory())
                    out.push_back(e.path().string());
            return out;
        }
    }

    // The result tells three cases apart. A table with the new reference means it was added; an
    // empty table means that the path was empty or nothing was found there; null means the name is
    // already referenced or the file's phase kind is unknown.
    mrt::Ref<ProjectDictionary> ProjectDocument::AddFileReference(const mrt::Ref<mrt::String>& filePath, const mrt::Ref<GroupObject>& parent,
                                                                  const mrt::Ref<mrt::String>& tree, bool createBuildFiles, bool weak)
    {
        mrt::Ref<ProjectDictionary> results = mrt::New<ProjectDictionary>();
        if (mrt::String::IsNullOrEmpty(filePath))
        {
            VE::Debug::LogError(mrt::Str("Project document: a file to add has no path."));
            return results;
        }
        // Files of the SDK tree belong to the SDK and need not exist at the given path, so the
        // existence test is skipped. For a relative one, absolute stays empty, which also keeps it
        // out of the search path step below.
        const bool sdk = SameText(tree, kSdkTree);
        const std::string given = filePath->ToUtf8();
        std::string absolute;
        if (!given.empty() && given.front() == '/')
        {
            VE::Debug::Log(mrt::Str("Project document: an absolute path " + given));
            absolute = given;
        }
        else if (!sdk)
            absolute = mrt::IO::Path::Combine(VE::Application::get_dataPath(), filePath)->ToUtf8();
        std::error_code ec;
        if (!sdk && !fs::exists(absolute, ec))
        {
            VE::Debug::Log(mrt::Str("Project document: nothing to add at " + given));
            return results;
        }
        // What is stored depends on the tree. With the project root at /p/app, the file /p/lib/x.a
        // is stored as ../lib/x.a for the source root tree and as x.a for the group tree; the
        // other trees keep the path as given.
        std::string stored = given;
        if (SameText(tree, kSourceRootTree))
            stored = RelativeReference(TextUtf8(m_ProjectRootPath) + "/", absolute);
        else if (SameText(tree, kGroupTree))
            stored = fs::path(given).filename().string();
        const mrt::Ref<GroupObject> into = parent ? parent : m_RootGroup;
        // Only the file name is looked up, not the folder, so the names of referenced files have
        // to be unique across the project.
        if (FindFileReference(mrt::Str(fs::path(stored).filename().string())))
        {
            VE::Debug::Log(mrt::Str("Project document: already referenced: " + stored));
            return nullptr;
        }
        const mrt::Ref<FileReferenceObject> file = mrt::New<FileReferenceObject>(mrt::Str(stored), ParseTree(tree));
        // Both steps are needed: the group places the file in the project's tree, and the table is
        // what RebuildObjectTable collects for the saved file.
        into->AddChild(file);
        FileReferences().Add(file);
        results->Add(file->GetObjectId(), file);
        // A file without a build phase, or one the caller does not want built, is finished once it
        // is referenced.
        if (!file->buildPhase || !createBuildFiles)
            return results;
        const std::u16string_view phase = file->buildPhase->View();
        // Generic because each phase table has its own element type. The file goes into every
        // phase of the kind, so a project with several such phases gets a build file in each.
        auto addTo = [&](auto& table) {
            table.ForEach([&](const mrt::Ref<mrt::String>&, const auto& p) {
                VE::Debug::Log(mrt::Str("Project document: a build file for " + stored));
                AddBuildFileToPhase(file, p, weak);
            });
        };
        if (phase == FrameworksPhaseObject::kKindName)
        {
            FrameworksPhases().ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<FrameworksPhaseObject>& p) { AddBuildFileToPhase(file, p, weak); });
            // The linker must also be told where to look. A file stored as Libs/x.a adds the root
            // variable followed by /Libs; one directly in the root adds the variable alone.
            if (!absolute.empty() && SameText(tree, kSourceRootTree))
            {
                const std::string folder = fs::path(stored).parent_path().string();
                std::u16string text(kProjectRootVariable);
                if (!folder.empty())
                    text += u"/" + std::u16string(mrt::Str(folder)->View());
                const mrt::Ref<ProjectList> searchPath = mrt::New<ProjectList>(mrt::String::New(text));
                // A regular file is treated as a library; a directory, the form in which a
                // framework comes, goes to the framework search paths instead.
                if (fs::is_regular_file(absolute, ec))
                    AppendLibrarySearchPaths(searchPath);
                else
                    AppendFrameworkSearchPaths(searchPath);
            }
        }
        else if (phase == ResourcesPhaseObject::kKindName)
            addTo(ResourcesPhases());
        else if (phase == ShellScriptPhaseObject::kKindName)
            addTo(ShellScriptPhases());
        else if (phase == SourcesPhaseObject::kKindName)
            addTo(SourcesPhases());
        else if (phase == CopyFilesPhaseObject::kKindName)
            addTo(CopyFilesPhases());
        else
        {
            VE::Debug::LogWarning(mrt::Str("Project document: no phase of kind " + TextUtf8(file->buildPhase)));
            return nullptr;
        }
        return results;
    }

    // Looks for a group directly under the parent, or under the root group if none is given, and
    // creates it when absent. An equally named group elsewhere in the project is not reused. An
    // empty name gives null.
    mrt::Ref<GroupObject> ProjectDocument::FindOrCreateGroup(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path,
                                                             const mrt::Ref<GroupObject>& parent)
    {
        if (mrt::String::IsNullOrEmpty(name))
            return nullptr;
        const mrt::Ref<GroupObject> under = parent ? parent : m_RootGroup;
        mrt::Ref<GroupObject> found;
        Groups().ForEach([&](const mrt::Ref<mrt::String>& id, const mrt::Ref<GroupObject>& group) {
            if (found)
                return;
            const mrt::Ref<mrt::String> groupName = group->Name();
            // A group may carry only a path, so the path stands in for the missing name.
            const mrt::Ref<mrt::String> compared = mrt::String::IsNullOrEmpty(groupName) ? group->Path() : groupName;
            if (mrt::String::Equals(compared, name) && under->HasChild(id))
                found = group;
        });
        if (found)
            return found;
        mrt::Ref<GroupObject> made = mrt::New<GroupObject>(name, path, FileReferenceObject::TreeText(TreeKind::SourceRoot));
        // The table gets the group into the saved file and the parent's child list makes it
        // reachable. The child entry is also what the HasChild test finds on the next call, so
        // repeated calls return the same group.
        Groups().Add(made);
        under->AddChild(made);
        m_Modified = true;
        return made;
    }

    // Mirrors a folder as a group: subfolders first, then the files that the patterns let through.
    // The folder should come without a trailing slash, because its last path part would then be
    // empty, no group would be made and the files would land in the root group.
    bool ProjectDocument::AddFolderTree(const mrt::Ref<mrt::String>& folder, const mrt::Ref<GroupObject>& parent,
                                        const mrt::Ref<ProjectList>& exclude, bool recursive, bool createBuildFiles)
    {
        const std::string path = TextUtf8(folder);
        VE::Debug::Log(mrt::Str("Project document: adding the folder " + path));
        std::error_code ec;
        if (!fs::is_directory(path, ec))
        {
            VE::Debug::Log(mrt::Str("Project document: no folder at " + path));
            return false;
        }
        // A localized folder has a different layout, with a variant group for each file, so it is
        // handed over whole. This also applies to localized subfolders met during the recursion.
        if (EndsWith(folder->View(), kLocalizedSuffix))
            return AddLocalizedFolder(folder, parent, exclude, createBuildFiles);
        const mrt::Ref<ProjectList> patterns = exclude ? exclude : mrt::New<ProjectList>();
        const mrt::Ref<GroupObject> under = parent ? parent : m_RootGroup;
        const mrt::Ref<GroupObject> group = FindOrCreateGroup(mrt::Str(fs::path(path).filename().string()), nullptr, under);
        for (const std::string& sub : Listing(path, true))
        {
            // A resource bundle is a folder that counts as one file: it is referenced without
            // being walked, even when recursive is false.
            if (EndsWith(mrt::Str(sub)->View(), kResourceBundleSuffix))
            {
                VE::Debug::LogWarning(mrt::Str("Project document: a resource bundle added whole: " + sub));
                AddFileReference(mrt::Str(sub), group, ProjectText(kSourceRootTree), createBuildFiles, false);
            }
            else if (recursive)
                AddFolderTree(mrt::Str(sub), group, patterns, recursive, createBuildFiles);
        }
        const mrt::Ref<mrt::Text::RegularExpressions::Regex> excluded = Exclusion(patterns);
        // The patterns are tested against the full path of a file. Subfolders are not tested
        // themselves, but a pattern that matches a folder's part of the path leaves out the files
        // below it.
        for (const std::string& file : Listing(path, false))
            if (!excluded || !excluded->IsMatch(mrt::Str(file)))
                AddFileReference(mrt::Str(file), group, ProjectText(kSourceRootTree), createBuildFiles, false);
        m_Modified = true;
        return true;
    }

    // Expects a folder whose name ends in the localized suffix, which AddFolderTree checks before
    // calling. Only the files directly inside are taken.
    bool ProjectDocument::AddLocalizedFolder(const mrt::Ref<mrt::String>& folder, const mrt::Ref<GroupObject>& parent,
                                             const mrt::Ref<ProjectList>& exclude, bool createBuildFiles)
    {
        const mrt::Ref<ProjectList> patterns = exclude ? exclude : mrt::New<ProjectList>();
        const mrt::Ref<GroupObject> under = parent ? parent : m_RootGroup;
        const std::string path = TextUtf8(folder);
        const std::string name = fs::path(path).filename().string();
        // Relative to the project file's folder taken as a file (no
        // trailing separator), so the reference resolves against its parent.
        const std::string relative = RelativeReference(fs::path(TextUtf8(m_BundlePath)).parent_path().string() + "/", path);
        const mrt::Ref<GroupObject> group = FindOrCreateGroup(mrt::Str(name), mrt::Str(relative), under);
        // What stands before the suffix is the region: a folder named en plus the suffix registers
        // en with the root object.
        m_RootObject->AddRegion(mrt::Str(name.substr(0, name.size() - kLocalizedSuffix.size())));
        const mrt::Ref<mrt::Text::RegularExpressions::Regex> excluded = Exclusion(patterns);
        for (const std::string& file : Listing(path, false))
        {
            if (excluded && excluded->IsMatch(mrt::Str(file)))
                continue;
            // Each file gets a variant group named after it, and the file becomes that group's
            // child. The reference uses the group tree and so stores the bare file name; the
            // folder comes from the path given to the group above.
            mrt::Ref<VariantGroupObject> variant =
                mrt::New<VariantGroupObject>(mrt::Str(fs::path(file).filename().string()), nullptr, FileReferenceObject::TreeText(TreeKind::Group));
            VariantGroups().Add(variant);
            group->AddChild(variant);
            AddFileReference(mrt::Str(file), variant, ProjectText(kGroupTree), createBuildFiles, false);
        }
        m_Modified = true;
        return true;
    }

    // Returns the phase that copies frameworks into the application, creating it if needed, or
    // null when there is no main target to attach it to.
    mrt::Ref<CopyFilesPhaseObject> ProjectDocument::FindOrCreateEmbedPhase()
    {
        const mrt::Ref<NativeTargetObject> target = FindNativeTarget(ProjectText(kMainTargetName));
        if (!target)
        {
            VE::Debug::Log(mrt::Str("Project document: no main target to embed frameworks in."));
            return nullptr;
        }
        mrt::Ref<CopyFilesPhaseObject> found;
        // The phase is recognized by its name alone. Phases without a name are usual, so Find is
        // followed by a null test before the text is compared.
        CopyFilesPhases().ForEach([&found](const mrt::Ref<mrt::String>&, const mrt::Ref<CopyFilesPhaseObject>& phase) {
            const mrt::Ref<mrt::Object> name = phase->Data()->Find(ProjectText(u"name"));
            if (!found && name && SameText(mrt::Cast<mrt::String>(name), CopyFilesPhaseObject::kEmbedPhaseName))
                found = phase;
        });
        if (found)
            return found;
        mrt::Ref<CopyFilesPhaseObject> made = mrt::New<CopyFilesPhaseObject>(CopyPhaseActionMask());
        // A target runs only the phases listed under its buildPhases, so the new id is added
        // there; the list is created first if the target has none.
        mrt::Ref<mrt::Object> phases = target->Data()->Find(ProjectText(u"buildPhases"));
        if (!phases)
        {
            phases = mrt::New<ProjectList>();
            target->Data()->Add(ProjectText(u"buildPhases"), phases);
        }
        mrt::Cast<ProjectList>(phases)->Add(made->GetObjectId());
        CopyFilesPhases().Add(made);
        return made;
    }

    // Adds the copy step for a framework that is already part of the project. The reference is
    // found by the last part of the path, so AddFileReference has to come first; without it, or
    // without a main target, the call only logs and changes nothing.
    void ProjectDocument::AddEmbeddedFramework(const mrt::Ref<mrt::String>& path)
    {
        VE::Debug::Log(mrt::Str("Project document: embedding " + TextUtf8(path)));
        const mrt::Ref<FileReferenceObject> file = FindFileReference(mrt::Str(fs::path(TextUtf8(path)).filename().string()));
        if (!file)
        {
            VE::Debug::Log(mrt::Str("Project document: no reference to embed for " + TextUtf8(path)));
            return;
        }
        const mrt::Ref<CopyFilesPhaseObject> phase = FindOrCreateEmbedPhase();
        if (!phase)
        {
            VE::Debug::Log(mrt::Str("Project document: no embed phase."));
            return;
        }
        // A build file belongs to one phase, so copying needs its own even if the framework is
        // already linked through another. Each call makes a new one, so a framework should be
        // embedded once.
        mrt::Ref<BuildFileObject> build = mrt::New<BuildFileObject>(file, false);
        build->AddCopyAttributes();
        // Stored in the table so that it is saved, and listed in the phase so that it is used.
        BuildFiles().Add(build);
        phase->AddBuildFile(build);
    }
}
