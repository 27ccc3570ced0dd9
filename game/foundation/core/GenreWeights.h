#pragma once

// The base of the small per-category value tables (one value per genre, or
// per audience group), indexed by position; each entry also records whether
// it was set explicitly. The concrete tables only fill the two lists in their
// constructors.

#include <initializer_list>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class GenreWeights : public mrt::Object
    {
        MRT_CLASS(GenreWeights, mrt::Object)
    public:
        using Values = mrt::List<double>;
        using Flags = mrt::List<bool>;

        static constexpr const char* kReadOutsideError = "GenreWeights: no weight at that index";

        bool IsValidIndex(int32_t index) const;
        // 0, with one error logged, outside the table.
        double GetWeight(int32_t index) const;
        bool IsSet(int32_t index) const;
        // Grows the table up to the index; a negative index is an
        // argument-out-of-range error.
        void SetWeight(int32_t index, double value);
        double Total() const;

        mrt::Ref<Values> values;
        mrt::Ref<Flags> isSet;

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<GenreWeights>& c);

    protected:
        // The lists stay unset; a subclass creates them with one of these.
        GenreWeights() = default;
        void InitEmpty();
        // Every entry counts as set.
        void InitFromValues(std::initializer_list<double> initial);
        void InitFromList(const mrt::Ref<Values>& initial);
    };

    void RegisterGenreWeightsClasses(mrt::Assembly& assembly);
}
