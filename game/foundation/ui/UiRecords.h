#pragma once

// Plain records that the panels and calculations fill, and the service
// stand-in the director and the view registry call until theirs exists.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    // The base of the named value records: an object, its name and a number.
    class NamedValueBase : public mrt::Object
    {
        MRT_CLASS(NamedValueBase, mrt::Object)
    public:
        mrt::Ref<mrt::Object> target;
        mrt::Ref<mrt::String> name;
        double value = 0;

        const mrt::Ref<mrt::Object>& get_Target() const { return target; }
        const mrt::Ref<mrt::String>& get_Name() const { return name; }
        double get_Value() const { return value; }
        void set_Value(double v) { value = v; }

        static void Bind(mrt::ClassBuilder<NamedValueBase>& c);
    };

    // One labelled factor of a panel's list.
    class FactorLabel final : public mrt::Object
    {
        MRT_CLASS(FactorLabel, mrt::Object)
    public:
        FactorLabel() = default;
        FactorLabel(double factor, mrt::Ref<mrt::String> label) : factor(factor), label(std::move(label)) {}
        double factor = 0;
        mrt::Ref<mrt::String> label;
        static void Bind(mrt::ClassBuilder<FactorLabel>& c);
    };

    // One result row of a calculation.
    class RuleResultRecord final : public mrt::Object
    {
        MRT_CLASS(RuleResultRecord, mrt::Object)
    public:
        int64_t key = 0;
        double valueA = 0;
        double valueB = 0;
        double valueC = 0;
        double valueD = 0;
        double valueE = 0;
        double valueF = 0;
        bool flagA = false;
        bool flagB = false;
        static void Bind(mrt::ClassBuilder<RuleResultRecord>& c);
    };

    // Neutral: every factor is 1, applying does nothing.
    class StubService final : public mrt::Object
    {
        MRT_CLASS(StubService, mrt::Object)
    public:
        double GetFactor() const { return 1.0; }
        void Apply(const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::Object>&) {}
        static void Bind(mrt::ClassBuilder<StubService>& c);
    };

    void RegisterUiRecordClasses(mrt::Assembly& a);
}
