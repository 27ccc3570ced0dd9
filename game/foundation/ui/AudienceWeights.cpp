/*
 * Builds audience weights from nothing, three numbers or a list, and reads them from JSON. The
 * constructors leave storage to the initialisers inherited from GenreWeights, and the converter
 * collects the numbers of an array before handing them to the list constructor.
 */
#include "game/foundation/ui/AudienceWeights.h"

#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    AudienceWeights::AudienceWeights() { InitEmpty(); }

    AudienceWeights::AudienceWeights(double a, double b, double c) { InitFromValues({a, b, c}); }

    AudienceWeights::AudienceWeights(const mrt::Ref<Values>& weights) { InitFromList(weights); }

    mrt::Ref<mrt::Object> AudienceWeightsConverter::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                             jsonser::JsonSerializer&)
    {
        // Taken before LoadToken, which moves the reader on; afterwards the path would no longer
        // name the start of the value.
        const std::string place = reader.Path();
        const jsonser::JsonToken token = reader.LoadToken();
        if (!token.is_array())
            jsonser::Fail("Audience weights are not an array of numbers at '" + place + "'");
        auto numbers = mrt::New<GenreWeights::Values>();
        // [1, 0.5, 2] becomes the list 1.0, 0.5, 2.0 in the same order. One entry of another type
        // rejects the whole array, and an empty array yields an empty list.
        for (const jsonser::JsonToken& entry : token)
        {
            if (!entry.is_number())
                jsonser::Fail("Audience weights hold a value that is no number at '" + place + "'");
            numbers->Add(entry.get<double>());
        }
        return mrt::New<AudienceWeights>(numbers);
    }

    void AudienceWeightsConverter::WriteJson(jsonser::JsonWriter&, const mrt::Ref<mrt::Object>&, jsonser::JsonSerializer&)
    {
        mrt::Throw<mrt::NotSupportedException>("Audience weights are never written.");
    }

    void RegisterAudienceWeightsClasses(mrt::Assembly& a)
    {
        a.Register<AudienceWeights>("Game", "AudienceWeights");
        a.Register<TypedJsonConverter<AudienceWeights>>("Game", "TypedJsonConverter`1").GenericArguments<AudienceWeights>().Abstract();
        a.Register<AudienceWeightsConverter>("Game", "AudienceWeightsConverter");
    }
}
