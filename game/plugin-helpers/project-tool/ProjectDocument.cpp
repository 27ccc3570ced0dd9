#include "game/plugin-helpers/project-tool/ProjectDocument.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/IO.h"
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
        constexpr const char16_t* kName = u"name";
        constexpr const char16_t* kActionMask = u"buildActionMask";

        std::string Utf8(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }
        bool EndsWith(std::u16string_view text, std::u16string_view end)
        {
            return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
        }
    }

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
            if (root.empty() || root.front() != u'/')
            {
                std::u16string data(mrt::ViewOf(VE::Application::get_dataPath()));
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
        const mrt::Ref<mrt::Object> objects = top->Find(ProjectText(ProjectFileParser::kObjectsKey));
        if (!objects)
        {
            VE::Debug::Log(mrt::Str("Project document: the project file holds no objects (" + std::to_string(top->Count()) + " top-level entries)"));
            return;
        }
        m_Objects = mrt::Cast<ProjectDictionary>(objects);
        m_Modified = false;
        m_RootObjectKey = mrt::As<mrt::String>(top->Find(ProjectText(ProjectFileParser::kRootObjectKey)));
        if (mrt::String::IsNullOrEmpty(m_RootObjectKey))
        {
            VE::Debug::LogWarning(mrt::Str("Project document: the project file names no root object."));
            return;
        }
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
            if (!found && mrt::String::Equals(mrt::Cast<mrt::String>(target->Data()->Get(ProjectText(kName))), name))
                found = target;
        });
        return found;
    }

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

    void ProjectDocument::WriteProjectFile(const mrt::Ref<ProjectDictionary>& top, const mrt::Ref<mrt::String>& path)
    {
        ProjectFileParser parser;
        const mrt::Ref<mrt::String> text = parser.Encode(top, true);
        if (!text)
            mrt::Throw<mrt::InvalidOperationException>("Project document: the project holds a value the file cannot write.");
        mrt::IO::File::WriteAllText(path, text);
    }

    void ProjectDocument::Save()
    {
        mrt::Ref<ProjectDictionary> top = mrt::New<ProjectDictionary>();
        top->Add(ProjectText(kArchiveVersion), mrt::BoxValue(int32_t(1)));
        top->Add(ProjectText(kClasses), mrt::New<ProjectDictionary>());
        top->Add(ProjectText(kObjectVersion), mrt::BoxValue(int32_t(46)));
        RebuildObjectTable();
        top->Add(ProjectText(ProjectFileParser::kObjectsKey), m_Objects);
        top->Add(ProjectText(ProjectFileParser::kRootObjectKey), m_RootObjectKey);
        const mrt::Ref<mrt::String> target = ProjectFilePath();
        DeleteFileIfPresent(target);
        WriteProjectFile(top, target);
    }

    void ProjectDocument::BackupProjectFile()
    {
        const mrt::Ref<mrt::String> backup = mrt::IO::Path::Combine(m_BundlePath, mrt::String::New(kBackupFileName));
        DeleteFileIfPresent(backup);
        mrt::IO::File::Copy(ProjectFilePath(), backup, false);
    }

    template <class F> bool ProjectDocument::ForEachConfiguration(F&& f)
    {
        BuildConfigurations().ForEach([&f](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) { f(*c); });
        m_Modified = true;
        return true;
    }

    bool ProjectDocument::AppendHeaderSearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        VE::Debug::Log(mrt::Str("Project document: header search paths " + Utf8(paths->ToString())));
        return ForEachConfiguration([&paths](BuildConfigurationObject& c) { c.AppendHeaderSearchPaths(paths); });
    }

    bool ProjectDocument::AppendLibrarySearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        VE::Debug::Log(mrt::Str("Project document: library search paths " + Utf8(paths->ToString())));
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
        VE::Debug::Log(mrt::Str("Project document: set " + Utf8(setting) + " " + Utf8(value) + " " + Utf8(configuration)));
        const bool all = mrt::String::Equals(configuration, ProjectText(kAllConfigurations));
        BuildConfigurations().ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<BuildConfigurationObject>& c) {
            const mrt::Ref<mrt::String> name = mrt::Cast<mrt::String>(c->Data()->Get(ProjectText(kName)));
            if (all || mrt::String::Equals(name, configuration))
            {
                c->AddBuildSettingValue(setting, value);
                m_Modified = true;
            }
        });
        return m_Modified;
    }
}
