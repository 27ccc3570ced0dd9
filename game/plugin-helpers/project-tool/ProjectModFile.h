#pragma once

// A plug-in's mod file: the JSON that says what the plug-in needs in the
// build project (system libraries and frameworks, files and folders,
// embedded frameworks, search paths, compiler and linker flags, entries of
// the information property list).

#include <vector>

#include "game/plugin-helpers/project-tool/ProjectModJsonParser.h"

namespace Game::ProjectTool
{
    // "path" or "path:weak".
    class ModLibraryEntry
    {
    public:
        static constexpr std::u16string_view kSeparator = u":";
        static constexpr std::u16string_view kWeakMarker = u"weak";
        explicit ModLibraryEntry(const mrt::Ref<mrt::String>& entry);
        mrt::Ref<mrt::String> path;
        bool weak = false;
    };

    class ProjectModFile
    {
    public:
        // The sections' keys.
        static constexpr const char16_t* kGroup = u"group";
        static constexpr const char16_t* kLibraries = u"libs";
        static constexpr const char16_t* kFrameworks = u"frameworks";
        static constexpr const char16_t* kFiles = u"files";
        static constexpr const char16_t* kFolders = u"folders";
        static constexpr const char16_t* kExcludes = u"excludes";
        static constexpr const char16_t* kHeaderPaths = u"headerpaths";
        static constexpr const char16_t* kCompilerFlags = u"compiler_flags";
        static constexpr const char16_t* kLinkerFlags = u"linker_flags";
        static constexpr const char16_t* kEmbedBinaries = u"embed_binaries";
        static constexpr const char16_t* kPlist = u"Info.plist";

        // A file that does not decode to a non-empty object raises
        // VezozException naming it; a missing one, the file system's error.
        explicit ProjectModFile(const mrt::Ref<mrt::String>& path);

        const mrt::Ref<mrt::String>& Name() const { return m_Name; }
        const mrt::Ref<mrt::String>& Folder() const { return m_Folder; }
        mrt::Ref<mrt::String> GroupName() const;
        // Nothing when absent; another type raises InvalidCastException.
        mrt::Ref<JsonList> Array(const char16_t* key) const;
        mrt::Ref<JsonTable> PlistEntries() const;
        // Built once; an absent libraries section raises.
        const std::vector<ModLibraryEntry>& Libraries();

    private:
        mrt::Ref<JsonTable> m_Json;
        std::vector<ModLibraryEntry> m_Libraries;
        bool m_LibrariesBuilt = false;
        mrt::Ref<mrt::String> m_Name;
        mrt::Ref<mrt::String> m_Folder;
    };
}
