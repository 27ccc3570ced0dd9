#pragma once

// The starts the preset picker offers: templates of two kinds (sponsored
// games that pay a sum and start a game, plans for the running game), each
// opened by an office level. A company is offered every template of the
// kind asked for, in catalog order; those above its office are locked.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/DirectorState.h"

namespace Game
{
    class Company;

    class PresetTemplate final : public mrt::Object
    {
        MRT_CLASS(PresetTemplate, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> kind;
        mrt::Ref<mrt::String> labelKey;
        double sum = 0;
        int32_t officeLevel = 1;
        static void Bind(mrt::ClassBuilder<PresetTemplate>& c);
    };

    class PresetCatalog final : public mrt::Object
    {
        MRT_CLASS(PresetCatalog, mrt::Object)
    public:
        using Templates = mrt::List<mrt::Ref<PresetTemplate>>;
        using Entries = mrt::List<mrt::Ref<PresetEntry>>;
        static constexpr const char16_t* kPlanKind = u"plan";

        PresetCatalog();

        mrt::Ref<Templates> templates;

        static mrt::Ref<Templates> DefaultTemplates();
        // Empty without a company or for a kind no template has.
        mrt::Ref<Entries> GetEntries(const Company* company, const mrt::Ref<mrt::String>& kind) const;
        // Whether any template is of the kind: the choice a command opens is
        // the picker's for such a kind.
        bool OffersKind(const mrt::Ref<mrt::String>& kind) const;

        static void Bind(mrt::ClassBuilder<PresetCatalog>& c);
    };

    void RegisterPresetCatalogClasses(mrt::Assembly& assembly);
}
