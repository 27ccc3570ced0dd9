/*
 * Turns a topic's name key into display text and carries topic references through JSON as bare
 * ids. Writing emits an object with the id alone; reading populates a temporary topic from that
 * object and searches the registry for its id, so the caller gets the shared topic and not a copy.
 * The two directions meet in the field name bound as "id", which must stay equal to
 * kTopicIdProperty.
 */
#include "game/model/data/Topic.h"

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/messages/LocalText.h"
#include "game/model/data/GameDataRegistry.h"

namespace Game
{
    mrt::Ref<mrt::String> Topic::get_DisplayName() const
    {
        return StaticHelpers::LocaGetWithNote(nameKey, mrt::Str(std::u16string_view(StaticHelpers::kDefaultNote)));
    }

    LocalText Topic::GetDisplayText() const
    {
        return LocalText::Lookup(nameKey, mrt::Str(std::u16string_view(StaticHelpers::kDefaultNote)));
    }

    mrt::Ref<mrt::String> Topic::ToString() const
    {
        // A topic without a key prints as "[Topic ]".
        return mrt::Str("[Topic " + (nameKey ? nameKey->ToUtf8() : std::string()) + "]");
    }

    void Topic::Bind(mrt::ClassBuilder<Topic>& c)
    {
        c.Field("id", &Topic::id);
        c.Field("nameKey", &Topic::nameKey);
        c.Field("GenreFit", &Topic::GenreFit);
        c.Field("AudienceWeights", &Topic::AudienceWeights);
        c.Field("overrideMatrix", &Topic::overrideMatrix);
    }

    mrt::Ref<mrt::Object> TopicRefConverter::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                      jsonser::JsonSerializer& serializer)
    {
        // The value is loaded as a whole token first, so its kind can be tested before anything is
        // populated from it.
        jsonser::JsonToken token = reader.LoadToken();
        // The serializer writes a missing topic as null; it reads back as none.
        if (token.is_null())
            return nullptr;
        if (!token.is_object())
            jsonser::Fail("A topic reference is an object, not " + jsonser::WriteToken(token));
        // The probe only carries the id to the search; other fields found in the token are dropped
        // with it.
        mrt::Ref<Topic> probe = mrt::New<Topic>();
        serializer.Populate(token, probe);
        // Without a registry or its list the result is null, just as for an unknown id, so the
        // caller can't tell these cases apart.
        if (!topicRegistry || !topicRegistry->topics)
            return nullptr;
        // The first match wins if an id occurs twice; null entries are skipped.
        for (const mrt::Ref<Topic>& t : *topicRegistry->topics)
            if (t && mrt::String::Equals(t->id, probe->id))
                return t;
        return nullptr;
    }

    void TopicRefConverter::WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer)
    {
        mrt::Ref<Topic> topic = mrt::Cast<Topic>(value);
        // Checked before the object is opened, so a null value throws with nothing written.
        if (!topic)
            mrt::ThrowNullReference();
        writer.WriteStartObject();
        JsonWriting::WriteNamedValue(&writer, &serializer, kTopicIdProperty, topic->id);
        writer.WriteEndObject();
    }

    void TopicRefConverter::Bind(mrt::ClassBuilder<TopicRefConverter>& c)
    {
        c.Field("topicRegistry", &TopicRefConverter::topicRegistry).Attr<injection::InjectAttribute>();
    }

    void RegisterTopicClasses(mrt::Assembly& assembly)
    {
        assembly.Register<Topic>("Game", "Topic");
        assembly.Register<TypedJsonConverter<Topic>>("Game", "TypedJsonConverter`1").GenericArguments<Topic>().Abstract();
        assembly.Register<TopicRefConverter>("Game", "TopicRefConverter");
    }
}
