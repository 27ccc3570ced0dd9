/*
 * Makes each text twice over: the string shown now, and a tree of TextSource records from which it
 * can be made again in another language. The makers of LocalText fill both halves side by side
 * with the same helpers. Build later walks the tree through Made and BuildParts, which call each
 * other down to the leaves. One unreadable part makes the whole result null, and the caller then
 * keeps the text it has.
 */
#include "game/model/messages/LocalText.h"

#include "Platform/ManagedRuntime/Array.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    namespace
    {
        // A null string matches no kind, so a record without a kind falls through Made and comes
        // out as null.
        bool IsKind(const mrt::Ref<mrt::String>& s, const char16_t* kind) { return s && s->View() == kind; }

        mrt::Ref<TextSource> ComposedSource(const char16_t* kind, std::vector<mrt::Ref<TextSource>> parts)
        {
            auto source = TextSource::Make(kind);
            source->parts = mrt::New<TextSource::Parts>();
            for (mrt::Ref<TextSource>& part : parts)
                source->parts->Add(std::move(part));
            return source;
        }

        mrt::Ref<mrt::String> SubstitutedText(const mrt::Ref<mrt::String>& pattern, const std::vector<mrt::Ref<mrt::String>>& args)
        {
            // Format and Made both substitute through here, with arguments that are strings
            // already, so the text of now and a rebuilt one are put together alike.
            auto boxed = StaticHelpers::ObjectArray::New(static_cast<int32_t>(args.size()));
            for (size_t i = 0; i < args.size(); ++i)
                (*boxed)[static_cast<int32_t>(i)] = args[i];
            return StaticHelpers::FormatArgs(pattern, boxed);
        }

        mrt::Ref<mrt::String> JoinedText(const std::vector<mrt::Ref<mrt::String>>& parts)
        {
            // Null pieces are skipped, and no pieces at all give an empty text, not null.
            std::u16string text;
            for (const mrt::Ref<mrt::String>& p : parts)
                if (p)
                    text += p->View();
            return mrt::String::New(text);
        }
    }

    mrt::Ref<TextSource> TextSource::Make(const char16_t* k, const mrt::Ref<mrt::String>& t, double n)
    {
        auto source = mrt::New<TextSource>();
        source->kind = mrt::Str(std::u16string_view(k));
        source->text = t;
        source->number = n;
        return source;
    }

    bool TextSource::BuildParts(std::vector<mrt::Ref<mrt::String>>& built) const
    {
        if (!parts)
            return false;
        for (const mrt::Ref<TextSource>& part : *parts)
        {
            if (!part)
                return false;
            // Made is called and not Build, as Build would log an error at each level on the way
            // up.
            mrt::Ref<mrt::String> text = part->Made();
            // Null is a proper value only for a fixed part, whose text may be null; from another
            // kind it means damage. On false the list keeps the parts made so far, and the callers
            // do not use them.
            if (!text && !IsKind(part->kind, kFixed))
                return false;
            built.push_back(std::move(text));
        }
        return true;
    }

    mrt::Ref<mrt::String> TextSource::Build() const
    {
        mrt::Ref<mrt::String> made = Made();
        // One error for the whole record, however deep the damage sits.
        if (!made && !IsKind(kind, kFixed))
            Notification::Log()->Error(mrt::Str(std::string(kDamagedError) + (kind ? kind->ToUtf8() : std::string("no kind"))));
        return made;
    }

    mrt::Ref<mrt::String> TextSource::Made() const
    {
        if (IsKind(kind, kFixed))
            return text;
        if (IsKind(kind, kKey) && text)
            return note ? StaticHelpers::LocaGetWithNote(text, note) : StaticHelpers::LocaGet(text);
        if (IsKind(kind, kShortNumber))
            return TextFormat::ShortNumber(number);
        if (IsKind(kind, kTrimmedNumber))
            return TextFormat::TrimDecimal(number);
        // One list serves the three composed kinds: a record has a single kind, so BuildParts runs
        // at most once here and starts with an empty list.
        std::vector<mrt::Ref<mrt::String>> built;
        // The first part is the pattern and the rest move down by one: parts "Hello {0}" and "Ann"
        // give "Hello Ann". A null pattern counts as damage, a null argument does not.
        if (IsKind(kind, kFormat) && BuildParts(built) && !built.empty() && built[0])
            return SubstitutedText(built[0], std::vector<mrt::Ref<mrt::String>>(built.begin() + 1, built.end()));
        if (IsKind(kind, kJoin) && BuildParts(built))
            return JoinedText(built);
        if (IsKind(kind, kPage) && BuildParts(built) && built.size() == 1 && built[0])
        {
            // The pages are cut after the rebuild, since the separators lie in the text of the
            // present language.
            const std::vector<std::u16string> pages = LocalText::SplitPages(built[0]->View());
            const double index = number;
            // The number must be whole and name an existing page: of three pages 2 passes, while
            // -1, 1.5 and 3 end in null. The range is tested before the cast, which is undefined
            // for a value that does not fit.
            if (index >= 0 && index < static_cast<double>(pages.size()) && index == static_cast<int64_t>(index))
                return mrt::String::New(pages[static_cast<size_t>(index)]);
        }
        return nullptr;
    }

    void TextSource::Bind(mrt::ClassBuilder<TextSource>& c)
    {
        c.Field("kind", &TextSource::kind);
        c.Field("text", &TextSource::text);
        c.Field("note", &TextSource::note);
        c.Field("number", &TextSource::number);
        c.Field("parts", &TextSource::parts);
    }

    // An existing making is shared, not copied, so one record can sit in several larger texts and
    // should not be changed afterwards.
    mrt::Ref<TextSource> LocalText::AsPart() const { return m_Source ? m_Source : TextSource::Make(TextSource::kFixed, m_Shown); }

    LocalText LocalText::Lookup(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& note)
    {
        auto source = TextSource::Make(TextSource::kKey, key);
        source->note = note;
        // The choice between the two lookups is the same as in Made, so the text shown now and a
        // rebuilt one agree.
        return {note ? StaticHelpers::LocaGetWithNote(key, note) : StaticHelpers::LocaGet(key), source};
    }

    LocalText LocalText::Format(const LocalText& pattern, std::initializer_list<TextArg> args) { return Format(pattern, std::vector<TextArg>(args)); }

    LocalText LocalText::Format(const LocalText& pattern, const std::vector<TextArg>& args)
    {
        // The text of now is made as it always was; the making is kept beside it.
        std::vector<mrt::FormatArg> values;
        // The pattern goes in first because Made takes part 0 as the pattern; argument {0} is
        // therefore part 1.
        std::vector<mrt::Ref<TextSource>> parts{pattern.AsPart()};
        values.reserve(args.size());
        for (const TextArg& arg : args)
        {
            values.push_back(arg.ToFormatArg());
            parts.push_back(arg.ToSource());
        }
        std::vector<mrt::Ref<mrt::String>> texts;
        texts.reserve(values.size());
        // The values become strings in the way ToSource makes its fixed pieces, so a plain number
        // reads the same now and after a rebuild.
        for (const mrt::FormatArg& value : values)
            texts.push_back(mrt::String::New(value.ToText(u"")));
        return {SubstitutedText(pattern.Shown(), texts), ComposedSource(TextSource::kFormat, std::move(parts))};
    }

    LocalText LocalText::ShortNumber(double value)
    {
        // The record holds the raw value and no finished text, so Made can run the same formatter
        // again in the new language.
        return {TextFormat::ShortNumber(value), TextSource::Make(TextSource::kShortNumber, nullptr, value)};
    }

    LocalText LocalText::TrimmedNumber(double value)
    {
        return {TextFormat::TrimDecimal(value), TextSource::Make(TextSource::kTrimmedNumber, nullptr, value)};
    }

    LocalText LocalText::Join(std::initializer_list<LocalText> parts) { return Join(std::vector<LocalText>(parts)); }

    LocalText LocalText::Join(const std::vector<LocalText>& parts)
    {
        std::vector<mrt::Ref<mrt::String>> texts;
        std::vector<mrt::Ref<TextSource>> sources;
        for (const LocalText& part : parts)
        {
            // A plain part with a null text becomes a fixed record with a null text, which adds
            // nothing in either half.
            texts.push_back(part.Shown());
            sources.push_back(part.AsPart());
        }
        return {JoinedText(texts), ComposedSource(TextSource::kJoin, std::move(sources))};
    }

    std::vector<std::u16string> LocalText::SplitPages(std::u16string_view all)
    {
        std::vector<std::u16string> pieces;
        const std::u16string_view sep(Notification::kPageSeparator);
        size_t start = 0;
        for (;;)
        {
            // Separators give one piece more than their own number: two of them make three pieces,
            // and a piece between neighbouring separators or after a last one is empty.
            const size_t at = all.find(sep, start);
            if (at == std::u16string_view::npos)
            {
                pieces.emplace_back(all.substr(start));
                return pieces;
            }
            pieces.emplace_back(all.substr(start, at - start));
            // The search goes on behind the whole separator. It must not be empty, or the start
            // would stand still and the loop would not end.
            start = at + sep.size();
        }
    }

    TextArg::TextArg(const LocalText& text) : m_Text(text), m_Value(text.Shown()) {}

    mrt::Ref<TextSource> TextArg::ToSource() const
    {
        // A made text passes on its own making and so follows the language; any other value is
        // frozen here as the string it has now.
        if (!m_Fixed)
            return m_Text.AsPart();
        return TextSource::Make(TextSource::kFixed, mrt::String::New(m_Value.ToText(u"")));
    }

    mrt::FormatArg TextArg::ToFormatArg() const { return m_Value; }

    void RegisterLocalTextClasses(mrt::Assembly& assembly) { assembly.Register<TextSource>("Game", "TextSource"); }
}
