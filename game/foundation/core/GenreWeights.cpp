/*
 * Keeps a growable table of numbers as two parallel lists, the weights and their set flags, which
 * must stay the same length. Reads outside the table give a default, while a write past the end
 * extends both lists first. One of the Init methods has to run before the table is used, because
 * the other methods use the lists without checking that they exist.
 */
#include "game/foundation/core/GenreWeights.h"

namespace Game
{
    const mrt::Ref<TallowinCommonCore::Logger>& GenreWeights::Log()
    {
        // Created on the first call and never deleted, so the returned reference stays valid even
        // while the process shuts down.
        static const mrt::Ref<TallowinCommonCore::Logger>* s_Log =
            new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<GenreWeights>());
        return *s_Log;
    }

    bool GenreWeights::IsValidIndex(int32_t index) const { return index >= 0 && index < values->Count(); }

    double GenreWeights::GetWeight(int32_t index) const
    {
        if (IsValidIndex(index))
            return (*values)[index];
        Log()->ErrorCategory4096(mrt::Str(kReadOutsideError));
        return 0.0;
    }

    // The range check comes first and short-circuits the read. It looks at the length of values
    // only, so it covers isSet just as long as both lists grow together.
    bool GenreWeights::IsSet(int32_t index) const { return IsValidIndex(index) && (*isSet)[index]; }

    void GenreWeights::SetWeight(int32_t index, double value)
    {
        if (index < 0)
            mrt::Throw<mrt::ArgumentOutOfRangeException>("index", "A weight index is never negative.");
        // With 2 entries and index 4, three entries are added (2, 3 and 4) and the last is then
        // overwritten; 2 and 3 read as 0 and count as not set.
        while (values->Count() <= index)
        {
            values->Add(0.0);
            isSet->Add(false);
        }
        (*values)[index] = value;
        (*isSet)[index] = true;
    }

    // Entries added as padding are 0 and do not change the sum; an empty table gives 0.
    double GenreWeights::Total() const
    {
        double total = 0.0;
        for (double v : *values)
            total += v;
        return total;
    }

    void GenreWeights::InitEmpty()
    {
        values = mrt::New<Values>();
        isSet = mrt::New<Flags>();
    }

    void GenreWeights::InitFromValues(std::initializer_list<double> initial)
    {
        InitEmpty();
        for (double v : initial)
        {
            values->Add(v);
            isSet->Add(true);
        }
    }

    // The entries are copied into new lists, so a later SetWeight leaves the source list as it
    // was. The source must not be null.
    void GenreWeights::InitFromList(const mrt::Ref<Values>& initial)
    {
        InitEmpty();
        for (double v : *initial)
        {
            values->Add(v);
            isSet->Add(true);
        }
    }

    void GenreWeights::Bind(mrt::ClassBuilder<GenreWeights>& c)
    {
        c.Field("values", &GenreWeights::values);
        c.Field("isSet", &GenreWeights::isSet);
        c.Method("IsValidIndex", &GenreWeights::IsValidIndex, {"index"});
        c.Method("GetWeight", &GenreWeights::GetWeight, {"index"});
        c.Method("IsSet", &GenreWeights::IsSet, {"index"});
        c.Method("SetWeight", &GenreWeights::SetWeight, {"index", "value"});
        c.Method("Total", &GenreWeights::Total);
    }

    void RegisterGenreWeightsClasses(mrt::Assembly& assembly)
    {
        assembly.Register<GenreWeights>("Game", "GenreWeights").Abstract();
    }
}
