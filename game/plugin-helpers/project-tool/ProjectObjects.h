#pragma once

// The build project's file in memory: a tree of dictionaries, lists, texts
// and integers in which every project object (a build file, a file
// reference, a group, a build phase, the project itself) is a dictionary of
// entries kept under a 24-digit identifier. Values are shared by reference.
// An entry of the wrong shape is InvalidCastException and aborts the
// operation; adding a present key is ArgumentException.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game::ProjectTool
{
    class SortedProjectDictionary;

    // Text keys (exact, case-sensitive) to values, in the order added.
    class ProjectDictionary final : public mrt::Object
    {
        MRT_CLASS(ProjectDictionary, mrt::Object)
    public:
        int32_t Count() const { return m_Entries->Count(); }
        void Add(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) { m_Entries->Add(key, value); }
        void Set(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) { m_Entries->Set(key, value); }
        // KeyNotFoundException when absent.
        mrt::Ref<mrt::Object> Get(const mrt::Ref<mrt::String>& key) const { return m_Entries->Get(key); }
        mrt::Ref<mrt::Object> Find(const mrt::Ref<mrt::String>& key) const;
        bool ContainsKey(const mrt::Ref<mrt::String>& key) const { return m_Entries->ContainsKey(key); }
        bool Remove(const mrt::Ref<mrt::String>& key) { return m_Entries->Remove(key); }
        template <class F> void ForEach(F&& f) const { m_Entries->ForEach(f); }
        std::vector<mrt::Ref<mrt::String>> Keys() const { return m_Entries->Keys(); }
        void Append(const ProjectDictionary& other);
        void Append(const SortedProjectDictionary& other);
        mrt::Ref<mrt::String> ToString() const override;

    private:
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>> m_Entries =
            mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
    };

    // Text keys to values in ascending key order. The ordinal order of the
    // texts orders the tool's upper-case hexadecimal identifiers as a
    // culture's order does.
    class SortedProjectDictionary final : public mrt::Object
    {
        MRT_CLASS(SortedProjectDictionary, mrt::Object)
    public:
        int32_t Count() const { return static_cast<int32_t>(m_Entries.size()); }
        void Add(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value);
        void Append(const ProjectDictionary& other);
        template <class F> void ForEach(F&& f) const
        {
            for (const auto& [text, entry] : m_Entries)
                f(entry.first, entry.second);
        }

    private:
        std::map<std::u16string, std::pair<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>> m_Entries;
    };

    // An ordered list of values; duplicates allowed.
    class ProjectList final : public mrt::Object
    {
        MRT_CLASS(ProjectList, mrt::Object)
    public:
        ProjectList() = default;
        explicit ProjectList(const mrt::Ref<mrt::Object>& first) { m_Items.push_back(first); }
        int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
        const mrt::Ref<mrt::Object>& operator[](int32_t i) const { return m_Items.at(static_cast<size_t>(i)); }
        void Add(const mrt::Ref<mrt::Object>& value) { m_Items.push_back(value); }
        // The first item equal to the value (texts by value).
        bool Remove(const mrt::Ref<mrt::Object>& value);
        bool Contains(const mrt::Ref<mrt::Object>& value) const;
        void Clear() { m_Items.clear(); }
        const std::vector<mrt::Ref<mrt::Object>>& Items() const { return m_Items; }
        mrt::Ref<mrt::String> ToString() const override;

    private:
        std::vector<mrt::Ref<mrt::Object>> m_Items;
    };

    // The source trees a file reference's path is relative to.
    enum class TreeKind : int32_t
    {
        Absolute = 0,
        Group = 1,
        BuiltProducts = 2,
        Developer = 3,
        Sdk = 4,
        SourceRoot = 5,
    };

    class ProjectObject : public mrt::Object
    {
        MRT_CLASS(ProjectObject, mrt::Object)
    public:
        ProjectObject();
        explicit ProjectObject(const mrt::Ref<mrt::String>& id);
        // Keeps the id when it is one; logs an error when the data lack or
        // contradict this kind, and copies the data's entries over in any
        // case (the data's kind stands).
        ProjectObject(const mrt::Ref<mrt::String>& id, const mrt::Ref<ProjectDictionary>& data);

        // The kind's name in the file, also its section's name.
        virtual const char16_t* KindName() const { return u"PBXObject"; }

        mrt::Ref<mrt::String> GetObjectId();
        const mrt::Ref<ProjectDictionary>& Data();
        void Add(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) { Data()->Add(key, value); }
        bool Remove(const mrt::Ref<mrt::String>& key) { return Data()->Remove(key); }
        bool ContainsKey(const mrt::Ref<mrt::String>& key) { return Data()->ContainsKey(key); }
        mrt::Ref<mrt::String> ToString() const override;

        // 24 upper-case hexadecimal digits from a fresh random GUID.
        static mrt::Ref<mrt::String> NewObjectId();
        // A missing text raises ArgumentNullException.
        static bool IsObjectId(const mrt::Ref<mrt::String>& text);

        mrt::Ref<mrt::String> id;

    protected:
        // The kind entry, once the most derived class is known.
        void Init(const mrt::Ref<mrt::String>& givenId, const mrt::Ref<ProjectDictionary>* givenData);
        // The entry as a text, nothing when absent; another shape raises.
        mrt::Ref<mrt::String> TextEntry(const char16_t* key);
        // The entry of that shape, made and added when absent.
        template <class T> mrt::Ref<T> EntryOrNew(const char16_t* key);

        mrt::Ref<ProjectDictionary> data;
    };

#define VZ_PROJECT_KIND(Class, Base, Name)                                                                                                 \
    MRT_CLASS(Class, Base)                                                                                                                 \
public:                                                                                                                                    \
    static constexpr const char16_t* kKindName = Name;                                                                                     \
    const char16_t* KindName() const override { return Name; }                                                                             \
    Class() { Init(nullptr, nullptr); }                                                                                                    \
    Class(const mrt::Ref<mrt::String>& givenId, const mrt::Ref<ProjectDictionary>& givenData) { Init(givenId, &givenData); }

    class FileReferenceObject;

    class BuildFileObject final : public ProjectObject
    {
        VZ_PROJECT_KIND(BuildFileObject, ProjectObject, u"PBXBuildFile")
        // A missing reference raises ArgumentNullException; the reference's
        // comma-separated compiler flags are added one by one.
        BuildFileObject(const mrt::Ref<FileReferenceObject>& fileReference, bool weak);
        mrt::Ref<mrt::String> FileRefId();
        bool SetWeakLink(bool weak);
        bool AddCompilerFlag(const mrt::Ref<mrt::String>& flag);
        bool AddCopyAttributes();
    };

    class BuildPhaseObject : public ProjectObject
    {
        VZ_PROJECT_KIND(BuildPhaseObject, ProjectObject, u"PBXBuildPhase")
        bool AddBuildFile(const mrt::Ref<BuildFileObject>& buildFile);
        void RemoveBuildFile(const mrt::Ref<mrt::String>& id);
        bool HasBuildFile(const mrt::Ref<mrt::String>& id);
        mrt::Ref<ProjectList> Files();
    };

    class CopyFilesPhaseObject final : public BuildPhaseObject
    {
        VZ_PROJECT_KIND(CopyFilesPhaseObject, BuildPhaseObject, u"PBXCopyFilesBuildPhase")
        static constexpr const char16_t* kEmbedPhaseName = u"Embed Frameworks";
        explicit CopyFilesPhaseObject(int32_t actionMask);
    };

    class FrameworksPhaseObject final : public BuildPhaseObject
    {
        VZ_PROJECT_KIND(FrameworksPhaseObject, BuildPhaseObject, u"PBXFrameworksBuildPhase")
    };
    class ResourcesPhaseObject final : public BuildPhaseObject
    {
        VZ_PROJECT_KIND(ResourcesPhaseObject, BuildPhaseObject, u"PBXResourcesBuildPhase")
    };
    class ShellScriptPhaseObject final : public BuildPhaseObject
    {
        VZ_PROJECT_KIND(ShellScriptPhaseObject, BuildPhaseObject, u"PBXShellScriptBuildPhase")
    };
    class SourcesPhaseObject final : public BuildPhaseObject
    {
        VZ_PROJECT_KIND(SourcesPhaseObject, BuildPhaseObject, u"PBXSourcesBuildPhase")
    };

    class FileReferenceObject final : public ProjectObject
    {
        VZ_PROJECT_KIND(FileReferenceObject, ProjectObject, u"PBXFileReference")
        // An absolute path takes the absolute tree whatever is given.
        FileReferenceObject(const mrt::Ref<mrt::String>& path, TreeKind tree);
        mrt::Ref<mrt::String> Name() { return TextEntry(u"name"); }
        mrt::Ref<mrt::String> Path() { return TextEntry(u"path"); }
        void GuessFileType();
        void SetFileType(const mrt::Ref<mrt::String>& type);

        // Copied by a build file made for this reference.
        mrt::Ref<mrt::String> compilerFlags = mrt::Str(u"");
        // The kind name of the phase files of this type join; nothing when
        // none.
        mrt::Ref<mrt::String> buildPhase;
        // The file's texts of the six trees.
        std::vector<mrt::Ref<mrt::String>> trees;

        static mrt::Ref<mrt::String> TreeText(TreeKind tree);
    };

    class GroupObject : public ProjectObject
    {
        VZ_PROJECT_KIND(GroupObject, ProjectObject, u"PBXGroup")
        // Without a path the group is relative to its parent group, whatever
        // tree is given.
        GroupObject(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& tree);
        mrt::Ref<ProjectList> Children() { return EntryOrNew<ProjectList>(u"children"); }
        mrt::Ref<mrt::String> Name() { return TextEntry(u"name"); }
        mrt::Ref<mrt::String> Path() { return TextEntry(u"path"); }
        mrt::Ref<mrt::String> SourceTree();
        // A file reference or a group: its id, added; anything else: nothing.
        mrt::Ref<mrt::String> AddChild(const mrt::Ref<ProjectObject>& child);
        void RemoveChild(const mrt::Ref<mrt::String>& id);
        bool HasChild(const mrt::Ref<mrt::String>& id);

    protected:
        void InitGroup(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& tree);
    };

    class VariantGroupObject final : public GroupObject
    {
        VZ_PROJECT_KIND(VariantGroupObject, GroupObject, u"PBXVariantGroup")
        VariantGroupObject(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& tree);
    };

    class ProjectRootObject final : public ProjectObject
    {
        VZ_PROJECT_KIND(ProjectRootObject, ProjectObject, u"PBXProject")
        mrt::Ref<mrt::String> MainGroupId();
        mrt::Ref<ProjectList> KnownRegions();
        // The first call empties the known regions.
        void AddRegion(const mrt::Ref<mrt::String>& region);
        bool regionsCleared = false;
    };

    class NativeTargetObject final : public ProjectObject
    {
        VZ_PROJECT_KIND(NativeTargetObject, ProjectObject, u"PBXNativeTarget")
    };
    class ConfigurationListObject final : public ProjectObject
    {
        VZ_PROJECT_KIND(ConfigurationListObject, ProjectObject, u"XCConfigurationList")
    };

    // One build configuration: its settings are a dictionary of texts and
    // lists of texts under the build-settings entry.
    class BuildConfigurationObject final : public ProjectObject
    {
        VZ_PROJECT_KIND(BuildConfigurationObject, ProjectObject, u"XCBuildConfiguration")
        static constexpr const char16_t* kBuildSettings = u"buildSettings";
        static constexpr const char16_t* kHeaderSearchPaths = u"HEADER_SEARCH_PATHS";
        static constexpr const char16_t* kLibrarySearchPaths = u"LIBRARY_SEARCH_PATHS";
        static constexpr const char16_t* kFrameworkSearchPaths = u"FRAMEWORK_SEARCH_PATHS";
        static constexpr const char16_t* kCompilerFlags = u"OTHER_CFLAGS";
        static constexpr const char16_t* kLinkerFlags = u"OTHER_LDFLAGS";

        // A copy in key order (nested lists shared); nothing without settings.
        mrt::Ref<SortedProjectDictionary> GetConfigurationSettings();
        // True when something was added. A path holding a space (the quoting
        // trigger) quotes itself and every later path of the call.
        bool AppendSearchPaths(const mrt::Ref<ProjectList>& paths, const mrt::Ref<mrt::String>& setting, bool quoted);
        bool AppendSearchPaths(const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& setting);
        bool AppendHeaderSearchPaths(const mrt::Ref<ProjectList>& paths);
        bool AppendLibrarySearchPaths(const mrt::Ref<ProjectList>& paths);
        bool AppendFrameworkSearchPaths(const mrt::Ref<ProjectList>& paths);
        bool AppendCompilerFlags(const mrt::Ref<ProjectList>& flags);
        bool AppendLinkerFlags(const mrt::Ref<ProjectList>& flags);
        bool AddBuildSettingValue(const mrt::Ref<mrt::String>& setting, const mrt::Ref<mrt::String>& value);

    private:
        enum class OldText
        {
            Keep,
            KeepUnlessEmpty,
            Drop,
        };
        mrt::Ref<ProjectList> ListSetting(const mrt::Ref<mrt::String>& setting, OldText old);
        bool AppendFlags(const mrt::Ref<ProjectList>& flags, const char16_t* setting, OldText old);
    };

#undef VZ_PROJECT_KIND

    // The model's classes, in the game's assembly.
    void RegisterProjectToolClasses(mrt::Assembly& assembly);

    // The format's keys this model reads and writes.
    namespace ProjectKeys
    {
        inline constexpr const char16_t* kKind = u"isa";
    }
}
