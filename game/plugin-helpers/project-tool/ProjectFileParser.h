#pragma once

// The build project's file as text: the old-style property-list notation
// (dictionaries of "key = value;" in braces, lists in parentheses, quoted
// and bare strings, C comments), decoded into the project model and encoded
// back in the layout the platform's tools write: tabs, one line for build
// files and file references, a comment after every identifier naming its
// object, the objects in sections by kind.

#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/String.h"
#include "game/plugin-helpers/project-tool/ProjectObjects.h"

namespace Game::ProjectTool
{
    // Names for the identifier comments, from the objects of a top-level
    // dictionary.
    class CommentResolver
    {
    public:
        // A top-level dictionary without its objects or root-object entry
        // raises KeyNotFoundException.
        explicit CommentResolver(const ProjectDictionary& top);
        // Nothing when the object has no name.
        mrt::Ref<mrt::String> ResolveName(const mrt::Ref<mrt::String>& id);
        // The display text of the build phase that lists the object, or
        // nothing.
        mrt::Ref<mrt::String> ResolvePhaseName(const mrt::Ref<mrt::String>& id);

    private:
        mrt::Ref<ProjectDictionary> m_Objects;
        mrt::Ref<mrt::String> m_RootId;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> m_ParentIndex;
    };

    class ProjectFileParser
    {
    public:
        static constexpr std::u16string_view kMarker = u"// !$*UTF8*$!";
        static constexpr const char16_t* kObjectsKey = u"objects";
        static constexpr const char16_t* kRootObjectKey = u"rootObject";

        // Nothing (and a log line) for a text without the marker; running off
        // the text's end raises IndexOutOfRangeException; a top-level value
        // that is no dictionary raises InvalidCastException. Escapes in
        // quoted texts stay as they are.
        mrt::Ref<ProjectDictionary> Decode(const mrt::Ref<mrt::String>& text);
        // Nothing (after a warning) when a value has no form in the file.
        // A quote not already escaped gets its backslash and control
        // characters are written as escapes, so a text the tool adds cannot
        // break the file.
        mrt::Ref<mrt::String> Encode(const mrt::Ref<ProjectDictionary>& top, bool readable);

    private:
        char16_t StepForward(int32_t n = 1);
        char16_t StepBack(int32_t n = 1);
        std::u16string_view PeekText(int32_t n) const;
        bool SkipBlanksAndComments();
        mrt::Ref<mrt::Object> ReadValue();
        mrt::Ref<ProjectDictionary> ReadDictionary();
        mrt::Ref<ProjectList> ReadList();
        mrt::Ref<mrt::String> ReadQuoted();
        mrt::Ref<mrt::Object> ReadWord();

        bool WriteValue(const mrt::Ref<mrt::Object>& value, bool readable, int32_t indent);
        bool WriteDictionary(const ProjectDictionary& dictionary, bool readable, int32_t indent);
        void WriteText(const mrt::Ref<mrt::String>& text);
        void MarkSection(const mrt::Ref<mrt::String>& name);
        void WriteIdentifierComment(const mrt::Ref<mrt::String>& id);

        std::u16string m_Text;
        int32_t m_Position = 0;
        CommentResolver* m_Resolver = nullptr;
        mrt::Ref<mrt::String> m_Section;
        std::u16string m_Out;
    };
}
