#pragma once

// The project tool's centre: a platform build project opened from its
// bundle folder (or the folder holding it), its objects handed out in typed
// tables by kind, its build settings edited, and the file written back.
// Single-threaded: one caller drives one document.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/plugin-helpers/project-tool/ProjectObjects.h"

namespace Game::ProjectTool
{
    class ProjectModFile;

    // The objects of one kind by identifier: in the order they were added,
    // or (sorted) in ascending identifier order. Built from an objects
    // dictionary, a table takes exactly the entries tagged with its kind's
    // name, each as its own object over the entry's data (values shared).
    template <class T> class ObjectTable
    {
    public:
        explicit ObjectTable(bool sorted) : m_Sorted(sorted) {}
        // A value that is no dictionary, or one without a text kind entry,
        // stops the building with its error.
        ObjectTable(bool sorted, const ProjectDictionary& objects) : m_Sorted(sorted) { TakeFrom(objects); }
        ObjectTable(bool sorted, const SortedProjectDictionary& objects) : m_Sorted(sorted) { TakeFrom(objects); }

        // Under its own identifier (made when it has none).
        void Add(const mrt::Ref<T>& item) { Add(item->GetObjectId(), item); }
        // A present identifier raises ArgumentException.
        void Add(const mrt::Ref<mrt::String>& id, const mrt::Ref<T>& item)
        {
            const std::u16string key(id->View());
            if (m_Index.count(key) != 0)
                mrt::Throw<mrt::ArgumentException>("An item with the same key has already been added.");
            m_Index.emplace(key, m_Items.size());
            m_Items.emplace_back(id, item);
        }
        int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
        // The pairs in the table's order.
        template <class F> void ForEach(F&& f) const
        {
            if (!m_Sorted)
            {
                for (const auto& [id, item] : m_Items)
                    f(id, item);
                return;
            }
            for (const auto& [key, at] : m_Index)
                f(m_Items[at].first, m_Items[at].second);
        }
        // Every pair into another table or an untyped dictionary; the first
        // present id stops the walk with its error, keeping what was added.
        template <class Target> void AppendTo(Target& target) const
        {
            // A copy of the pairs first, so a table appended to itself fails
            // at its first pair and changes nothing.
            std::vector<std::pair<mrt::Ref<mrt::String>, mrt::Ref<T>>> pairs;
            ForEach([&pairs](const mrt::Ref<mrt::String>& id, const mrt::Ref<T>& item) { pairs.emplace_back(id, item); });
            for (const auto& [id, item] : pairs)
                target.Add(id, item);
        }
        void Append(const ObjectTable& other) { other.AppendTo(*this); }

    private:
        template <class Objects> void TakeFrom(const Objects& objects)
        {
            const mrt::Ref<mrt::String> kindKey = mrt::Str(std::u16string_view(ProjectKeys::kKind));
            const std::u16string_view kind = T::kKindName;
            objects.ForEach([&](const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::Object>& value) {
                const mrt::Ref<ProjectDictionary> data = mrt::Cast<ProjectDictionary>(value);
                if (!data)
                    mrt::Throw<mrt::InvalidCastException>("An object's entry is no dictionary.");
                const mrt::Ref<mrt::String> tag = mrt::Cast<mrt::String>(data->Get(kindKey));
                if (!tag)
                    mrt::Throw<mrt::InvalidCastException>("An object's kind is no text.");
                if (tag->View() == kind)
                    Add(id, mrt::New<T>(id, data));
            });
        }

        bool m_Sorted;
        std::vector<std::pair<mrt::Ref<mrt::String>, mrt::Ref<T>>> m_Items;
        std::map<std::u16string, size_t> m_Index;
    };

    class ProjectDocument
    {
    public:
        static constexpr std::u16string_view kBundleSuffix = u".xcodeproj";
        static constexpr std::u16string_view kProjectFileName = u"project.pbxproj";
        static constexpr std::u16string_view kBackupFileName = u"project.pbxproj.backup";
        // Taken out of the engine's data path before a relative folder is
        // joined to it.
        static constexpr std::u16string_view kDataPathMarker = u"Data";
        static constexpr const char16_t* kAllConfigurations = u"All";

        // Opens the bundle folder, or the first bundle in a folder; a
        // missing folder or none inside logs a warning and leaves the
        // document unopened. A project file that does not decode raises
        // InvalidOperationException naming the path.
        explicit ProjectDocument(const mrt::Ref<mrt::String>& path);

        bool IsOpen() const { return static_cast<bool>(m_Objects); }
        const mrt::Ref<mrt::String>& ProjectRootPath() const { return m_ProjectRootPath; }
        const mrt::Ref<mrt::String>& BundlePath() const { return m_BundlePath; }
        void SetProjectRootPath(const mrt::Ref<mrt::String>& path) { m_ProjectRootPath = path; }
        void SetBundlePath(const mrt::Ref<mrt::String>& path) { m_BundlePath = path; }
        const mrt::Ref<GroupObject>& RootGroup() const { return m_RootGroup; }
        const mrt::Ref<ProjectRootObject>& RootObject() const { return m_RootObject; }
        const mrt::Ref<ProjectDictionary>& Objects() const { return m_Objects; }
        bool Modified() const { return m_Modified; }

        ObjectTable<BuildFileObject>& BuildFiles() { return Table(m_BuildFiles, true); }
        ObjectTable<GroupObject>& Groups() { return Table(m_Groups, true); }
        ObjectTable<FileReferenceObject>& FileReferences() { return Table(m_FileReferences, true); }
        ObjectTable<NativeTargetObject>& NativeTargets() { return Table(m_NativeTargets, false); }
        ObjectTable<FrameworksPhaseObject>& FrameworksPhases() { return Table(m_FrameworksPhases, false); }
        ObjectTable<ResourcesPhaseObject>& ResourcesPhases() { return Table(m_ResourcesPhases, false); }
        ObjectTable<ShellScriptPhaseObject>& ShellScriptPhases() { return Table(m_ShellScriptPhases, false); }
        ObjectTable<SourcesPhaseObject>& SourcesPhases() { return Table(m_SourcesPhases, false); }
        ObjectTable<CopyFilesPhaseObject>& CopyFilesPhases() { return Table(m_CopyFilesPhases, false); }
        ObjectTable<VariantGroupObject>& VariantGroups() { return Table(m_VariantGroups, false); }
        ObjectTable<BuildConfigurationObject>& BuildConfigurations() { return Table(m_BuildConfigurations, false); }
        ObjectTable<ConfigurationListObject>& ConfigurationLists() { return Table(m_ConfigurationLists, true); }

        // KeyNotFoundException for an identifier that is not there.
        mrt::Ref<mrt::Object> GetObject(const mrt::Ref<mrt::String>& id) const;
        mrt::Ref<FileReferenceObject> FindFileReference(const mrt::Ref<mrt::String>& name);
        mrt::Ref<NativeTargetObject> FindNativeTarget(const mrt::Ref<mrt::String>& name);
        int32_t CopyPhaseActionMask();

        void RebuildObjectTable();
        void BackupProjectFile();
        // Archive version 1, object version 46, whatever the file held.
        void Save();
        static void DeleteFileIfPresent(const mrt::Ref<mrt::String>& path);
        static void WriteProjectFile(const mrt::Ref<ProjectDictionary>& top, const mrt::Ref<mrt::String>& path);

        // Build settings of every configuration; each returns true.
        bool AppendHeaderSearchPaths(const mrt::Ref<ProjectList>& paths);
        bool AppendLibrarySearchPaths(const mrt::Ref<ProjectList>& paths);
        bool AppendFrameworkSearchPaths(const mrt::Ref<ProjectList>& paths);
        bool AppendCompilerFlags(const mrt::Ref<ProjectList>& flags);
        bool AppendLinkerFlags(const mrt::Ref<ProjectList>& flags);
        // The configurations of that name, or every one for "All"; returns
        // the document's modified flag.
        bool SetBuildSettingValue(const mrt::Ref<mrt::String>& setting, const mrt::Ref<mrt::String>& value,
                                  const mrt::Ref<mrt::String>& configuration);

        // ---- files, folders, groups and embedded frameworks ----
        static constexpr std::u16string_view kLocalizedSuffix = u".lproj";
        static constexpr std::u16string_view kResourceBundleSuffix = u".bundle";
        static constexpr const char16_t* kMainTargetName = u"VezozPlayer";
        static constexpr std::u16string_view kProjectRootVariable = u"$(SRCROOT)";
        // The tree texts, member names of TreeKind.
        static constexpr const char16_t* kSdkTree = u"Sdk";
        static constexpr const char16_t* kSourceRootTree = u"SourceRoot";
        static constexpr const char16_t* kGroupTree = u"Group";

        // The objects added by identifier; nothing when the file is referenced
        // already or its kind joins no known phase. A tree text that names no
        // tree raises ArgumentException.
        mrt::Ref<ProjectDictionary> AddFileReference(const mrt::Ref<mrt::String>& filePath, const mrt::Ref<GroupObject>& parent,
                                                     const mrt::Ref<mrt::String>& tree, bool createBuildFiles, bool weak);
        template <class Phase> bool AddBuildFileToPhase(const mrt::Ref<FileReferenceObject>& file, const mrt::Ref<Phase>& phase, bool weak)
        {
            mrt::Ref<BuildFileObject> build = mrt::New<BuildFileObject>(file, weak);
            BuildFiles().Add(build);
            return phase->AddBuildFile(build);
        }
        mrt::Ref<GroupObject> FindOrCreateGroup(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path,
                                                const mrt::Ref<GroupObject>& parent);
        // Exclusion patterns are regular expressions matched against a file's
        // full path; none excludes nothing.
        bool AddFolderTree(const mrt::Ref<mrt::String>& folder, const mrt::Ref<GroupObject>& parent, const mrt::Ref<ProjectList>& exclude,
                           bool recursive, bool createBuildFiles);
        bool AddLocalizedFolder(const mrt::Ref<mrt::String>& folder, const mrt::Ref<GroupObject>& parent, const mrt::Ref<ProjectList>& exclude,
                                bool createBuildFiles);
        mrt::Ref<CopyFilesPhaseObject> FindOrCreateEmbedPhase();
        void AddEmbeddedFramework(const mrt::Ref<mrt::String>& path);

        // ---- mods ----
        // Reads the mod file and applies it; nothing is saved.
        void ApplyModFile(const mrt::Ref<mrt::String>& path);
        // The mod's sections in their order: libraries, frameworks, files,
        // embedded binaries, folders, header paths, compiler and linker
        // flags, the property list; then the objects rebuilt. A section that
        // is required and absent stops it there with its error.
        void ApplyMod(ProjectModFile& mod);

    private:
        template <class T> ObjectTable<T>& Table(std::unique_ptr<ObjectTable<T>>& table, bool sorted)
        {
            if (!table)
            {
                if (!m_Objects)
                    mrt::Throw<mrt::InvalidOperationException>("The project document is not open.");
                table = std::make_unique<ObjectTable<T>>(sorted, *m_Objects);
            }
            return *table;
        }
        template <class F> bool ForEachConfiguration(F&& f);
        mrt::Ref<mrt::String> ProjectFilePath() const;

        mrt::Ref<ProjectDictionary> m_Top;
        mrt::Ref<ProjectDictionary> m_Objects;
        mrt::Ref<GroupObject> m_RootGroup;
        mrt::Ref<mrt::String> m_RootObjectKey;
        mrt::Ref<mrt::String> m_ProjectRootPath;
        mrt::Ref<mrt::String> m_BundlePath;
        bool m_Modified = false;
        std::unique_ptr<ObjectTable<BuildFileObject>> m_BuildFiles;
        std::unique_ptr<ObjectTable<GroupObject>> m_Groups;
        std::unique_ptr<ObjectTable<FileReferenceObject>> m_FileReferences;
        std::unique_ptr<ObjectTable<NativeTargetObject>> m_NativeTargets;
        std::unique_ptr<ObjectTable<FrameworksPhaseObject>> m_FrameworksPhases;
        std::unique_ptr<ObjectTable<ResourcesPhaseObject>> m_ResourcesPhases;
        std::unique_ptr<ObjectTable<ShellScriptPhaseObject>> m_ShellScriptPhases;
        std::unique_ptr<ObjectTable<SourcesPhaseObject>> m_SourcesPhases;
        std::unique_ptr<ObjectTable<CopyFilesPhaseObject>> m_CopyFilesPhases;
        std::unique_ptr<ObjectTable<VariantGroupObject>> m_VariantGroups;
        std::unique_ptr<ObjectTable<BuildConfigurationObject>> m_BuildConfigurations;
        std::unique_ptr<ObjectTable<ConfigurationListObject>> m_ConfigurationLists;
        mrt::Ref<ProjectRootObject> m_RootObject;
    };
}
