/*
 * Makes weight tables from six numbers, from a list or from JSON, and keeps a list of running
 * numbers beside the values. The constructors that take weights fill the values first and then
 * call NumberIndices, which counts them. The converter reads an array through ReadNumbers and
 * hands the list to the list constructor; a field of the base type may also hold null or a saved
 * object.
 */
#include "game/model/data/GenreWeightTable.h"

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    GenreWeightTable::GenreWeightTable() : Indices(mrt::New<mrt::List<int32_t>>()) { InitEmpty(); }

    GenreWeightTable::GenreWeightTable(double w1, double w2, double w3, double w4, double w5, double w6)
    {
        InitFromValues({w1, w2, w3, w4, w5, w6});
        NumberIndices();
    }

    GenreWeightTable::GenreWeightTable(const mrt::Ref<Values>& weights)
    {
        InitFromList(weights);
        NumberIndices();
    }

    void GenreWeightTable::NumberIndices()
    {
        // A new list replaces the old one, so a second call does not append. The values must be in
        // place before this runs; six of them give 1 to 6, one higher than the positions GetWeight
        // is asked for.
        Indices = mrt::New<mrt::List<int32_t>>();
        for (int32_t i = 1; i <= values->Count(); ++i)
            Indices->Add(i);
    }

    void GenreWeightTable::Bind(mrt::ClassBuilder<GenreWeightTable>& c) { c.Field("Indices", &GenreWeightTable::Indices); }

    mrt::Ref<GenreWeights::Values> GenreWeightTableJsonConverter::ReadNumbers(jsonser::JsonReader& reader, const char* what)
    {
        // The path is taken before the token is loaded, because loading moves the reader on and
        // the errors below should name where the array began.
        const std::string place = reader.Path();
        const jsonser::JsonToken token = reader.LoadToken();
        if (!token.is_array())
            jsonser::Fail(std::string(what) + " is not an array of numbers at '" + place + "'");
        // An empty array passes and gives an empty list; the number of entries is not checked
        // here.
        auto numbers = mrt::New<GenreWeights::Values>();
        for (const jsonser::JsonToken& entry : token)
        {
            if (!entry.is_number())
                jsonser::Fail(std::string(what) + " holds a value that is no number at '" + place + "'");
            numbers->Add(entry.get<double>());
        }
        return numbers;
    }

    bool GenreWeightTableJsonConverter::CanConvert(mrt::ClassInfo* objectType)
    {
        return objectType == mrt::TypeOf<GenreWeights>::Get() || TypedJsonConverter<GenreWeightTable>::CanConvert(objectType);
    }

    mrt::Ref<mrt::Object> GenreWeightTableJsonConverter::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>&,
                                                                  jsonser::JsonSerializer& serializer)
    {
        // Null and the object form are accepted just for the base type. A field declared as
        // GenreWeightTable goes straight to ReadNumbers, where either of them fails as not being
        // an array.
        if (objectType == mrt::TypeOf<GenreWeights>::Get())
        {
            if (reader.TokenType() == jsonser::JsonTokenType::Null)
            {
                (void)reader.LoadToken();
                return nullptr;
            }
            if (reader.TokenType() == jsonser::JsonTokenType::StartObject)
            {
                // Only the weights count: the flags and numbers are made
                // afresh, so a damaged record cannot leave them out of step.
                mrt::Ref<GenreWeightTable> saved = mrt::New<GenreWeightTable>();
                serializer.Populate(reader, saved);
                // If the record left no values, an empty list stands in, so the constructor is not
                // handed a null one.
                return mrt::New<GenreWeightTable>(saved->values ? saved->values : mrt::New<GenreWeights::Values>());
            }
        }
        return mrt::New<GenreWeightTable>(ReadNumbers(reader, "A genre weight table"));
    }

    void GenreWeightTableJsonConverter::WriteJson(jsonser::JsonWriter&, const mrt::Ref<mrt::Object>&, jsonser::JsonSerializer&)
    {
        // CanWrite answers false, so this is reached only by a caller that does not ask it first.
        mrt::Throw<mrt::NotImplementedException>("Genre weight tables are never written.");
    }

    void RegisterGenreWeightTableClasses(mrt::Assembly& a)
    {
        a.Register<GenreWeightTable>("Game", "GenreWeightTable");
        a.Register<TypedJsonConverter<GenreWeightTable>>("Game", "TypedJsonConverter`1").GenericArguments<GenreWeightTable>().Abstract();
        a.Register<GenreWeightTableJsonConverter>("Game", "GenreWeightTableJsonConverter");
    }
}
