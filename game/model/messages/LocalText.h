#pragma once

// A text of the game together with what it is made of: text keys, fixed
// pieces and raw numbers. A notification that waits in the queue keeps what
// its texts are made of, so that it reads in the language of the moment when
// it is shown, also after the language changed or the game was saved and
// loaded; the numbers stay raw so that their short forms ("5K") follow the
// language too.

#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    // One step of a text's making; saved with the notification as plain JSON.
    class TextSource final : public mrt::Object
    {
        MRT_CLASS(TextSource, mrt::Object)
    public:
        using Parts = mrt::List<mrt::Ref<TextSource>>;

        // The kinds: `text` as it stands; the key `text` looked up (with its
        // `note` when it has one); `parts`[0] as the pattern with the others as
        // its arguments; `number` in its short form or with its trailing
        // decimals cut; the parts one after another; page `number` of `parts`[0].
        static constexpr const char16_t* kFixed = u"fixed";
        static constexpr const char16_t* kKey = u"key";
        static constexpr const char16_t* kFormat = u"format";
        static constexpr const char16_t* kShortNumber = u"short";
        static constexpr const char16_t* kTrimmedNumber = u"trimmed";
        static constexpr const char16_t* kJoin = u"join";
        static constexpr const char16_t* kPage = u"page";
        static constexpr const char* kDamagedError = "A notification's text record cannot be made again (its text stays as it is): ";

        mrt::Ref<mrt::String> kind;
        mrt::Ref<mrt::String> text;
        mrt::Ref<mrt::String> note;
        double number = 0;
        mrt::Ref<Parts> parts;

        // The text in the language of the moment; null (with one error in the
        // log) for a record that cannot be read, so its caller keeps the text it has.
        mrt::Ref<mrt::String> Build() const;

        static mrt::Ref<TextSource> Make(const char16_t* kind, const mrt::Ref<mrt::String>& text = nullptr, double number = 0);
        static void Bind(mrt::ClassBuilder<TextSource>& c);

    private:
        // Build without the error: null for a record that cannot be read.
        mrt::Ref<mrt::String> Made() const;
        // False while any part cannot be read (a fixed part may be null).
        bool BuildParts(std::vector<mrt::Ref<mrt::String>>& built) const;
    };

    class TextArg;

    // The text as shown now, with its making; a plain string makes a text
    // with no making (it is shown as it is in every language).
    class LocalText
    {
    public:
        LocalText() = default;
        LocalText(const mrt::Ref<mrt::String>& plain) : m_Shown(plain) {}
        LocalText(std::nullptr_t) {}
        LocalText(mrt::Ref<mrt::String> shown, mrt::Ref<TextSource> source) : m_Shown(std::move(shown)), m_Source(std::move(source)) {}

        const mrt::Ref<mrt::String>& Shown() const { return m_Shown; }
        operator const mrt::Ref<mrt::String>&() const { return m_Shown; }
        // Null for a plain text.
        const mrt::Ref<TextSource>& Source() const { return m_Source; }
        // The making as a part of a larger text: a plain text is a fixed piece.
        mrt::Ref<TextSource> AsPart() const;

        // The key's text in the language of the moment (with its note, which
        // never changes the text).
        static LocalText Lookup(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& note = nullptr);
        // "{i}" of the pattern replaced by argument i.
        static LocalText Format(const LocalText& pattern, std::initializer_list<TextArg> args);
        static LocalText Format(const LocalText& pattern, const std::vector<TextArg>& args);
        static LocalText ShortNumber(double value);
        static LocalText TrimmedNumber(double value);
        // The parts one after another; null parts add nothing.
        static LocalText Join(std::initializer_list<LocalText> parts);
        static LocalText Join(const std::vector<LocalText>& parts);

        // The pieces of a text between the page separators (one piece without any).
        static std::vector<std::u16string> SplitPages(std::u16string_view text);

    private:
        mrt::Ref<mrt::String> m_Shown;
        mrt::Ref<TextSource> m_Source;
    };

    // One text after the other, as the strings' `+` joins them.
    inline LocalText operator+(const LocalText& a, const LocalText& b) { return LocalText::Join({a, b}); }

    // An argument of a pattern: a made text, or any value the class library
    // formats (numbers in the invariant culture, which no language changes).
    class TextArg
    {
    public:
        TextArg(const LocalText& text);
        template <class T, std::enable_if_t<std::is_constructible_v<mrt::FormatArg, const T&>, int> = 0>
        TextArg(const T& value) : m_Fixed(true), m_Value(value)
        {
        }

        mrt::Ref<TextSource> ToSource() const;
        mrt::FormatArg ToFormatArg() const;

    private:
        bool m_Fixed = false;
        LocalText m_Text;
        mrt::FormatArg m_Value = nullptr;
    };

    void RegisterLocalTextClasses(mrt::Assembly& assembly);
}
