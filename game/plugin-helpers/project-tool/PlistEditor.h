#pragma once

// Applies a mod file's property-list section to the application's
// information property list: each entry replaces one top-level value, except
// the URL types, whose records merge into the list's array of URL types by
// name. The file is written (in the XML form) once, at the end, and only when
// an entry was applied.

#include "game/plugin-helpers/project-tool/PlistCodec.h"
#include "game/plugin-helpers/project-tool/ProjectModJsonParser.h"

namespace Game::ProjectTool
{
    class PlistEditor
    {
    public:
        static constexpr const char16_t* kUrlTypesSection = u"CFBundleURLTypes";
        static constexpr const char16_t* kUrlTypesKey = u"CFBundleURLTypes";
        static constexpr const char16_t* kRoleKey = u"CFBundleTypeRole";
        static constexpr const char16_t* kNameKey = u"CFBundleURLName";
        static constexpr const char16_t* kSchemesKey = u"CFBundleURLSchemes";
        static constexpr const char16_t* kModRole = u"role";
        static constexpr const char16_t* kModName = u"name";
        static constexpr const char16_t* kModSchemes = u"schemes";
        static constexpr const char16_t* kDefaultRole = u"Editor";

        explicit PlistEditor(const mrt::Ref<mrt::String>& path) : m_Path(path) {}

        // Values of the wrong kind raise InvalidCastException before the file
        // is written.
        void Apply(const mrt::Ref<JsonTable>& entries);
        void ApplyEntry(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value, PlistDictionary& plist);
        void MergeUrlTypes(const mrt::Ref<JsonList>& records, PlistDictionary& plist);
        static mrt::Ref<PlistDictionary> FindUrlType(const mrt::Ref<PlistArray>& records, const mrt::Ref<mrt::String>& name);
        static mrt::Ref<PlistDictionary> JsonObjectToDictionary(const JsonTable& object);
        bool Modified() const { return m_Modified; }

    private:
        mrt::Ref<mrt::String> m_Path;
        bool m_Modified = false;
    };
}
