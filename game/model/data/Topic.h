#pragma once

// A game topic of the data, and the converter that saves a reference to one
// as its id and reads it back as the registry's own object.

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/GenreWeights.h"
#include "game/foundation/core/TypedJsonConverter.h"
#include "game/model/data/DevelopmentConfig.h"

namespace Game
{
    class GameDataRegistry;
    class LocalText;

    class Topic final : public mrt::Object
    {
        MRT_CLASS(Topic, mrt::Object)
    public:
        Topic() = default;
        Topic(mrt::Ref<mrt::String> id, mrt::Ref<mrt::String> nameKey) : id(std::move(id)), nameKey(std::move(nameKey)) {}

        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> nameKey;
        // How well the topic suits each genre and each audience.
        mrt::Ref<GenreWeights> GenreFit;
        mrt::Ref<GenreWeights> AudienceWeights;
        // Per-genre overrides of the stage items' weights (one row per genre, one column per stage item); may be null.
        mrt::Ref<WeightMatrix> overrideMatrix;

        mrt::Ref<mrt::String> NameKey() const { return nameKey; }
        mrt::Ref<mrt::String> get_DisplayName() const;
        // The name with what it is made of, for texts that follow the language.
        LocalText GetDisplayText() const;
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<Topic>& c);
    };

    class TopicRefConverter final : public TypedJsonConverter<Topic>
    {
        MRT_CLASS(TopicRefConverter, TypedJsonConverter<Topic>)
    public:
        // The one property of a saved reference; named as the topic's field,
        // so populating a topic from it fills the id.
        static constexpr const char* kTopicIdProperty = "id";

        mrt::Ref<GameDataRegistry> topicRegistry;

        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;

        static void Bind(mrt::ClassBuilder<TopicRefConverter>& c);
    };

    void RegisterTopicClasses(mrt::Assembly& assembly);
}
