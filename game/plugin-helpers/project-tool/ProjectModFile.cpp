/*
 * Loads a mod file, a JSON table of things to add to a build project, and applies it to a
 * ProjectDocument. The ProjectModFile constructor decodes the table, and its accessors hand out
 * single sections on request. ApplyMod walks through these in a fixed order, turns each entry into
 * a path or flag and calls the document's own editing methods, then passes the property-list
 * entries to PlistEditor and rebuilds the object table. Most sections must be present, though they
 * may be empty. A missing one raises in mid-course, and what was applied before it stays applied.
 */
#include "game/plugin-helpers/project-tool/ProjectModFile.h"

#include <filesystem>
#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/IO.h"
#include "game/plugin-helpers/project-tool/PlistEditor.h"
#include "game/plugin-helpers/project-tool/ProjectDocument.h"
#include "game/plugin-helpers/project-tool/ProjectText.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Object.h"

namespace Game::ProjectTool
{
    namespace VE = VezozEngine;
    namespace fs = std::filesystem;

    // An entry without the separator is the path as a whole. Otherwise the part before the first
    // colon is the path and the second part is compared with kWeakMarker; further parts are
    // ignored, so of "a:b:c" only a and b count.
    ModLibraryEntry::ModLibraryEntry(const mrt::Ref<mrt::String>& entry)
    {
        const std::u16string_view text = mrt::ViewOf(entry);
        if (text.find(kSeparator) == std::u16string_view::npos)
        {
            path = entry;
            return;
        }
        std::vector<std::u16string_view> parts;
        // Ends after the piece that has no colon behind it. At least one piece is always stored,
        // which makes parts[0] valid below.
        for (size_t start = 0;;)
        {
            const size_t colon = text.find(u':', start);
            parts.push_back(text.substr(start, colon == std::u16string_view::npos ? std::u16string_view::npos : colon - start));
            if (colon == std::u16string_view::npos)
                break;
            start = colon + 1;
        }
        path = mrt::String::New(parts[0]);
        weak = parts.size() >= 2 && parts[1] == kWeakMarker;
    }

    ProjectModFile::ProjectModFile(const mrt::Ref<mrt::String>& path)
    {
        // Only a warning: the read below is attempted all the same.
        if (!mrt::IO::File::Exists(path))
            VE::Debug::LogWarning(mrt::Str("Mod file: none at " + path->ToUtf8()));
        const fs::path file(path->ToUtf8());
        // The name loses folder and extension, so "mods/ads.json" gives the name "ads" and the
        // folder "mods". ApplyMod resolves files, embedded binaries and header paths against this
        // folder.
        m_Name = mrt::Str(file.stem().string());
        m_Folder = mrt::Str(file.parent_path().string());
        const mrt::Ref<mrt::String> text = mrt::IO::File::ReadAllText(path);
        VE::Debug::Log(text);
        m_Json = mrt::Cast<JsonTable>(ProjectModJsonParser::Decode(text));
        // A table that is missing or empty ends the construction here, so the accessors can use
        // m_Json without a test of their own.
        if (!m_Json || m_Json->Count() == 0)
        {
            VE::Debug::Log(text);
            mrt::Throw(mrt::Ref<mrt::Exception>(
                mrt::New<VE::VezozException>(mrt::Str("The mod file " + file.filename().string() + " holds no sections to apply."))));
        }
    }

    // A missing group and one set to null both give an empty text, so the caller always has a name
    // to look up.
    mrt::Ref<mrt::String> ProjectModFile::GroupName() const
    {
        mrt::Ref<mrt::Object> v;
        m_Json->TryGetValue(ProjectText(kGroup), v);
        return v ? mrt::Cast<mrt::String>(v) : mrt::Str(u"");
    }

    // Null means that the section is absent, and the caller decides whether that matters: Texts
    // raises, while ApplyMod skips the embedded binaries.
    mrt::Ref<JsonList> ProjectModFile::Array(const char16_t* key) const
    {
        mrt::Ref<mrt::Object> v;
        m_Json->TryGetValue(ProjectText(key), v);
        return v ? mrt::Cast<JsonList>(v) : nullptr;
    }

    mrt::Ref<JsonTable> ProjectModFile::PlistEntries() const
    {
        mrt::Ref<mrt::Object> v;
        m_Json->TryGetValue(ProjectText(kPlist), v);
        return v ? mrt::Cast<JsonTable>(v) : nullptr;
    }

    // Built on the first call and kept, so the reference handed out stays good while the object
    // lives. A separate flag marks the list as built, because an empty section is valid and leaves
    // the vector empty.
    const std::vector<ModLibraryEntry>& ProjectModFile::Libraries()
    {
        if (m_LibrariesBuilt)
            return m_Libraries;
        const mrt::Ref<JsonList> list = Array(kLibraries);
        if (!list)
            mrt::Throw<mrt::ArgumentException>("The mod file has no libraries section.");
        m_Libraries.reserve(static_cast<size_t>(list->Count()));
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            const mrt::Ref<mrt::String> entry = mrt::Cast<mrt::String>((*list)[i]);
            if (!entry)
                mrt::ThrowNullReference();
            VE::Debug::Log(mrt::Str("Mod file: library " + entry->ToUtf8()));
            m_Libraries.emplace_back(entry);
        }
        m_LibrariesBuilt = true;
        return m_Libraries;
    }

    // ---- applying a mod to a document ----

    namespace
    {
        constexpr std::u16string_view kSystemLibraries = u"usr/lib";
        constexpr std::u16string_view kSystemFrameworks = u"System/Library/Frameworks";
        constexpr const char16_t* kFrameworksGroup = u"Frameworks";
        constexpr const char16_t* kRunPathSetting = u"LD_RUNPATH_SEARCH_PATHS";
        constexpr const char16_t* kRunPathValue = u"$(inherited) @executable_path/Frameworks";
        constexpr const char16_t* kRunPathConfigurations[] = {u"Release", u"Debug"};
        constexpr std::u16string_view kBuildVariableMarker = u"$(";
        constexpr std::u16string_view kPlistPath = u"/Info.plist";

        mrt::Ref<mrt::String> Combined(std::u16string_view folder, const mrt::Ref<mrt::String>& path)
        {
            return mrt::IO::Path::Combine(mrt::String::New(folder), path);
        }

        // The section's elements as texts; an absent section raises.
        std::vector<mrt::Ref<mrt::String>> Texts(const mrt::Ref<JsonList>& list, const char16_t* key)
        {
            if (!list)
                mrt::Throw<mrt::ArgumentException>("The mod file has no " + mrt::String::New(key)->ToUtf8() + " section.");
            std::vector<mrt::Ref<mrt::String>> out;
            for (int32_t i = 0; i < list->Count(); ++i)
            {
                const mrt::Ref<mrt::String> text = mrt::Cast<mrt::String>((*list)[i]);
                if (!text)
                    mrt::ThrowNullReference();
                out.push_back(text);
            }
            return out;
        }
    }

    // Listing the libraries first also builds them, so a missing libraries section raises before
    // the document is changed. ApplyMod then gets the finished list.
    void ProjectDocument::ApplyModFile(const mrt::Ref<mrt::String>& path)
    {
        ProjectModFile mod(path);
        for (const ModLibraryEntry& entry : mod.Libraries())
            VE::Debug::Log(mrt::Str("Mod file: library " + entry.path->ToUtf8() + (entry.weak ? " (weak)" : "")));
        ApplyMod(mod);
    }

    void ProjectDocument::ApplyMod(ProjectModFile& mod)
    {
        const mrt::Ref<GroupObject> group = FindOrCreateGroup(mod.GroupName(), nullptr, nullptr);
        const mrt::Ref<mrt::String> sdk = ProjectText(kSdkTree);
        const mrt::Ref<mrt::String> sourceRoot = ProjectText(kSourceRootTree);
        const std::u16string folder(mrt::ViewOf(mod.Folder()));

        VE::Debug::Log(mrt::Str("Mod: libraries"));
        for (const ModLibraryEntry& entry : mod.Libraries())
        {
            // Taken relative to the SDK, not to the mod's folder: "libz.dylib" becomes
            // usr/lib/libz.dylib in the SDK tree.
            const mrt::Ref<mrt::String> library = Combined(kSystemLibraries, entry.path);
            VE::Debug::Log(library);
            AddFileReference(library, group, sdk, true, entry.weak);
        }

        VE::Debug::Log(mrt::Str("Mod: frameworks"));
        const mrt::Ref<GroupObject> frameworks = FindOrCreateGroup(ProjectText(kFrameworksGroup), nullptr, nullptr);
        for (const mrt::Ref<mrt::String>& element : Texts(mod.Array(ProjectModFile::kFrameworks), ProjectModFile::kFrameworks))
        {
            // Any colon makes a framework weak, whatever follows it, unlike a library, whose
            // second part must match the marker. For "StoreKit.framework:weak" the path ends in
            // StoreKit.framework. Without a colon, substr takes the whole text.
            const std::u16string_view text = element->View();
            const size_t colon = text.find(u':');
            const mrt::Ref<mrt::String> first = mrt::String::New(text.substr(0, colon));
            AddFileReference(Combined(kSystemFrameworks, first), frameworks, sdk, true, colon != std::u16string_view::npos);
        }

        VE::Debug::Log(mrt::Str("Mod: files"));
        for (const mrt::Ref<mrt::String>& element : Texts(mod.Array(ProjectModFile::kFiles), ProjectModFile::kFiles))
            AddFileReference(Combined(folder, element), group, sourceRoot, true, false);

        // The one list that may be absent without raising.
        if (const mrt::Ref<JsonList> embedded = mod.Array(ProjectModFile::kEmbedBinaries))
        {
            VE::Debug::Log(mrt::Str("Mod: embedded binaries"));
            // Embedded frameworks travel inside the app, and the dynamic loader finds them through
            // this search path next to the executable. Both configurations need it, or one of the
            // builds would fail to load them at start.
            for (const char16_t* configuration : kRunPathConfigurations)
                SetBuildSettingValue(ProjectText(kRunPathSetting), ProjectText(kRunPathValue), ProjectText(configuration));
            for (const mrt::Ref<mrt::String>& element : Texts(embedded, ProjectModFile::kEmbedBinaries))
                AddEmbeddedFramework(Combined(folder, element));
        }

        VE::Debug::Log(mrt::Str("Mod: folders"));
        const std::vector<mrt::Ref<mrt::String>> folders = Texts(mod.Array(ProjectModFile::kFolders), ProjectModFile::kFolders);
        // The excludes section is required only when there are folders to add. Its patterns are
        // gathered once and handed to every folder.
        if (!folders.empty())
        {
            const mrt::Ref<JsonList> excludes = mod.Array(ProjectModFile::kExcludes);
            mrt::Ref<ProjectList> patterns = mrt::New<ProjectList>();
            for (const mrt::Ref<mrt::String>& pattern : Texts(excludes, ProjectModFile::kExcludes))
                patterns->Add(pattern);
            for (const mrt::Ref<mrt::String>& element : folders)
            {
                // Folders lie below the application's data path, whereas the files section is
                // relative to the mod file.
                const mrt::Ref<mrt::String> path = mrt::IO::Path::Combine(VE::Application::get_dataPath(), element);
                VE::Debug::Log(path);
                AddFolderTree(path, group, patterns, true, true);
            }
        }

        VE::Debug::Log(mrt::Str("Mod: header search paths"));
        for (const mrt::Ref<mrt::String>& element : Texts(mod.Array(ProjectModFile::kHeaderPaths), ProjectModFile::kHeaderPaths))
        {
            // A path with a build variable, such as "$(SRCROOT)/include", is left for the build to
            // expand, as putting the mod's folder in front would spoil it. A plain "include" gets
            // that folder.
            if (element->View().find(kBuildVariableMarker) != std::u16string_view::npos)
            {
                VE::Debug::Log(element);
                AppendHeaderSearchPaths(mrt::New<ProjectList>(element));
            }
            else
                AppendHeaderSearchPaths(mrt::New<ProjectList>(Combined(folder, element)));
        }

        VE::Debug::Log(mrt::Str("Mod: compiler flags"));
        for (const mrt::Ref<mrt::String>& element : Texts(mod.Array(ProjectModFile::kCompilerFlags), ProjectModFile::kCompilerFlags))
            AppendCompilerFlags(mrt::New<ProjectList>(element));
        VE::Debug::Log(mrt::Str("Mod: linker flags"));
        for (const mrt::Ref<mrt::String>& element : Texts(mod.Array(ProjectModFile::kLinkerFlags), ProjectModFile::kLinkerFlags))
            AppendLinkerFlags(mrt::New<ProjectList>(element));

        VE::Debug::Log(mrt::Str("Mod: the property list"));
        const mrt::Ref<JsonTable> entries = mod.PlistEntries();
        if (!entries)
            mrt::Throw<mrt::ArgumentException>("The mod file has no property-list section.");
        // Joined as plain text, since the constant brings its own slash.
        PlistEditor editor(mrt::String::New(std::u16string(mrt::ViewOf(m_ProjectRootPath)) + std::u16string(kPlistPath)));
        editor.Apply(entries);

        // Comes last, so that the table takes in what all the steps above have added.
        RebuildObjectTable();
    }
}
