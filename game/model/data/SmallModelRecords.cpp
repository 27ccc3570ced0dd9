/*
 * Binds the fields of the small records for reflection and holds the little behaviour they carry.
 * A tagged text falls back to its kind's name, an offer passes a platform purchase on to the
 * caller's ask function once its topic is known, and a converter turns JSON arrays into string
 * lists and back. The records work independently of each other; the registration at the end ties
 * their types and enum names to the assembly.
 */
#include "game/model/data/SmallModelRecords.h"

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/model/company/Company.h"

namespace Game
{
    mrt::Ref<mrt::String> TaggedText::GetText() const
    {
        if (text && text->Length() > 0)
            return text;
        switch (kind)
        {
        case TaggedTextKind::Plain: return mrt::Str("Plain");
        case TaggedTextKind::Highlight: return mrt::Str("Highlight");
        }
        // Reached only by a kind outside the enum, which shows as its number: 7 gives "7".
        return mrt::Str(std::to_string(static_cast<int32_t>(kind)));
    }

    void TaggedText::Bind(mrt::ClassBuilder<TaggedText>& c)
    {
        c.Field("kind", &TaggedText::kind);
        c.Field("text", &TaggedText::text);
    }

    void ResultLine::Bind(mrt::ClassBuilder<ResultLine>& c)
    {
        c.Field("marker", &ResultLine::marker);
        c.Field("text", &ResultLine::text);
    }

    void Offer::BuyPlatformThen(const Company& company, const PlatformAsk& ask, const mrt::Ref<mrt::String>& platformName,
                                mrt::Function<void(bool)> answer) const
    {
        // A null or empty topicId means no topic is required, so the check is skipped.
        if (topicId && topicId->Length() > 0 && !company.HasKnownItem(topicId))
            return;
        // With an empty ask, answer is dropped uncalled, just as for an unknown topic.
        if (ask)
            ask(platformName, std::move(answer));
    }

    // Every value other than Project gives "Work". Keep both texts equal to the names registered
    // for OfferKind below.
    mrt::Ref<mrt::String> Offer::KindName(OfferKind kind) { return mrt::Str(kind == OfferKind::Project ? "Project" : "Work"); }

    // purchaseCallback is left unbound, so reflection sees only the offer's data.
    void Offer::Bind(mrt::ClassBuilder<Offer>& c)
    {
        c.Field("nameKey", &Offer::nameKey);
        c.Field("descriptionKey", &Offer::descriptionKey);
        c.Field("figure1", &Offer::figure1);
        c.Field("figure2", &Offer::figure2);
        c.Field("count", &Offer::count);
        c.Field("amountA", &Offer::amountA);
        c.Field("amountB", &Offer::amountB);
        c.Field("projectEnumText", &Offer::projectEnumText);
        c.Field("kind", &Offer::kind);
        c.Field("threshold", &Offer::threshold);
        c.Field("topicId", &Offer::topicId);
        c.Field("platformId", &Offer::platformId);
        c.Field("furtherTextA", &Offer::furtherTextA);
        c.Field("furtherTextB", &Offer::furtherTextB);
        c.Field("fraction", &Offer::fraction);
        c.Field("requirementsMissing", &Offer::requirementsMissing);
    }

    void TextPair::Bind(mrt::ClassBuilder<TextPair>& c)
    {
        c.Field("first", &TextPair::first);
        c.Field("second", &TextPair::second);
    }

    mrt::Ref<mrt::Object> StringListJsonConverter::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                            jsonser::JsonSerializer&)
    {
        using jsonser::JsonTokenType;
        auto list = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        // Taken before the first Read, while the reader stands on the array's start; only an end
        // at this same depth closes the list.
        const int arrayDepth = reader.Depth();
        bool stopped = false;
        while (reader.Read())
        {
            const JsonTokenType type = reader.TokenType();
            if (type == JsonTokenType::EndArray && reader.Depth() == arrayDepth)
                return list;
            if (stopped)
                continue;
            // Tokens other than strings and nulls are passed over: ["a", 1, "b", null, "c"] gives
            // "a" and "b".
            if (type == JsonTokenType::String)
                list->Add(mrt::Str(reader.Value().get<std::string>()));
            else if (type == JsonTokenType::Null)
                // The list ends here, but the rest of the array is still read
                // through, so whatever follows it reads from the right place.
                stopped = true;
        }
        // Input that runs out before the closing bracket still yields the strings gathered so far.
        return list;
    }

    void StringListJsonConverter::WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer&)
    {
        // CanConvert accepts every type, so a serializer holding this converter could call
        // straight back into WriteJson; a fresh one avoids that.
        jsonser::JsonSerializer plain;
        writer.WriteToken(plain.ToToken(value));
    }

    void RegisterSmallModelRecordClasses(mrt::Assembly& a)
    {
        a.Register<TaggedTextKind>("Game", "TaggedTextKind").Value("Plain", TaggedTextKind::Plain).Value("Highlight", TaggedTextKind::Highlight);
        a.Register<TaggedText>("Game", "TaggedText");
        a.Register<ResultLine>("Game", "ResultLine");
        a.Register<OfferKind>("Game", "OfferKind").Value("Project", OfferKind::Project).Value("Work", OfferKind::Work);
        a.Register<Offer>("Game", "Offer");
        a.Register<TextPair>("Game", "TextPair");
        a.Register<StringListJsonConverter>("Game", "StringListJsonConverter");
    }
}
