/*
 * Checks which types a typed converter accepts and how one named property reaches the JSON output.
 * A minimal converter writes just the total of a GenreWeights object, and a small subclass stands
 * in for derived types. Each test calls Register first, so the test classes are in the game
 * assembly before they are created or queried.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/GenreWeights.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/TypedJsonConverter.h"

namespace
{
    class Derived final : public Game::GenreWeights
    {
        MRT_CLASS(Derived, Game::GenreWeights)
    public:
        Derived() { InitEmpty(); }
    };

    class WeightsConverter final : public Game::TypedJsonConverter<Game::GenreWeights>
    {
        MRT_CLASS(WeightsConverter, Game::TypedJsonConverter<Game::GenreWeights>)
    public:
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader&, mrt::ClassInfo*, const mrt::Ref<mrt::Object>& existing,
                                       jsonser::JsonSerializer&) override
        {
            // Hands back the existing object and leaves the reader where it is; these tests only
            // write.
            return existing;
        }
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override
        {
            writer.WriteStartObject();
            // The total is boxed because the value travels as an object reference, and the
            // property has to sit between the object's start and end.
            Game::JsonWriting::WriteNamedValue(&writer, &serializer, "total",
                                               mrt::BoxValue(mrt::Cast<Game::GenreWeights>(value)->Total()));
            writer.WriteEndObject();
        }
    };

    void Register()
    {
        // The static's initializer runs once per process, so the tests can run alone or in either
        // order without registering twice.
        static const bool s_Done = [] {
            jsonser::RegisterJsonSerializerClasses();
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
            // The closed generic base is registered before WeightsConverter, which names it as its
            // base class.
            game->Register<Game::TypedJsonConverter<Game::GenreWeights>>("Game", "TypedJsonConverter`1")
                .GenericArguments<Game::GenreWeights>()
                .Abstract();
            game->Register<WeightsConverter>("GameTests", "WeightsConverter");
            game->Register<Derived>("GameTests", "DerivedWeights");
            return true;
        }();
        (void)s_Done;
    }
}

TEST(TypedJsonConverter, ConvertsItsTypeAndTypesDerivedFromIt)
{
    Register();
    auto converter = mrt::New<WeightsConverter>();
    EXPECT_TRUE(converter->CanConvert(mrt::TypeOf<Game::GenreWeights>::Get()));
    EXPECT_TRUE(converter->CanConvert(mrt::TypeOf<Derived>::Get()));
    EXPECT_FALSE(converter->CanConvert(mrt::TypeOf<mrt::String>::Get()));
    EXPECT_FALSE(converter->CanConvert(nullptr));
}

TEST(TypedJsonConverter, WriteNamedValueWritesOneNamedProperty)
{
    Register();
    auto weights = mrt::New<Derived>();
    weights->SetWeight(2, 1.5);
    jsonser::JsonSerializer serializer({mrt::Ref<jsonser::JsonConverter>(mrt::New<WeightsConverter>())});
    // The object is a Derived, so this also shows that the serializer picks a converter written
    // for the base type. The single weight of 1.5 is the whole total.
    EXPECT_EQ(serializer.Serialize(weights), R"({"total":1.5})");

    jsonser::JsonWriter writer;
    // Each call has one null among writer and serializer, so the two refusals are checked
    // separately.
    EXPECT_THROW(Game::JsonWriting::WriteNamedValue(&writer, nullptr, "x", nullptr), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(Game::JsonWriting::WriteNamedValue(nullptr, &serializer, "x", nullptr), mrt::NullReferenceException::Throwable);
}
