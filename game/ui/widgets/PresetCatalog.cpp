/*
 * Builds the default templates from a constant table and turns those of one kind into picker
 * entries for a company. The constructor puts the table into a list held in a field, and both
 * queries read that list, not the table. Entries are built anew at each call, so their lock state
 * is that of the office level at that moment and must be asked for again after the level changes.
 */
#include "game/ui/widgets/PresetCatalog.h"

#include "game/model/company/Company.h"

namespace Game
{
    namespace
    {
        // Holds only literals and numbers, so the table can be a compile-time constant; managed
        // strings are made when a list is built from it.
        struct TemplateRow
        {
            const char16_t* id;
            const char16_t* kind;
            const char16_t* labelKey;
            double sum;
            int32_t officeLevel;
        };
        // Publishers pay more to a studio with a bigger office behind it.
        constexpr TemplateRow kTemplateTable[] = {
            {u"preset_sponsored_casual", PresetEntry::kPaidKind, u"preset_sponsored_casual", 40000, 1},
            {u"preset_sponsored_family", PresetEntry::kPaidKind, u"preset_sponsored_family", 120000, 2},
            {u"preset_sponsored_blockbuster", PresetEntry::kPaidKind, u"preset_sponsored_blockbuster", 600000, 3},
            {u"preset_plan_polish", PresetCatalog::kPlanKind, u"preset_plan_polish", 0, 1},
            {u"preset_plan_marketing", PresetCatalog::kPlanKind, u"preset_plan_marketing", 0, 2},
        };
    }

    void PresetTemplate::Bind(mrt::ClassBuilder<PresetTemplate>& c)
    {
        c.Field("id", &PresetTemplate::id);
        c.Field("kind", &PresetTemplate::kind);
        c.Field("labelKey", &PresetTemplate::labelKey);
        c.Field("sum", &PresetTemplate::sum);
        c.Field("officeLevel", &PresetTemplate::officeLevel);
    }

    PresetCatalog::PresetCatalog() : templates(DefaultTemplates()) {}

    mrt::Ref<PresetCatalog::Templates> PresetCatalog::DefaultTemplates()
    {
        // Each call makes a new list with new templates, so editing those of one catalog leaves
        // the others unchanged.
        auto list = mrt::New<Templates>();
        for (const TemplateRow& row : kTemplateTable)
        {
            auto t = mrt::New<PresetTemplate>();
            t->id = mrt::Str(row.id);
            t->kind = mrt::Str(row.kind);
            t->labelKey = mrt::Str(row.labelKey);
            t->sum = row.sum;
            t->officeLevel = row.officeLevel;
            list->Add(t);
        }
        return list;
    }

    bool PresetCatalog::OffersKind(const mrt::Ref<mrt::String>& kind) const
    {
        // A null kind is turned away before the comparison, so it matches nothing, not even a
        // template that has no kind.
        if (!templates || !kind)
            return false;
        for (const mrt::Ref<PresetTemplate>& t : *templates)
            if (t && mrt::String::Equals(t->kind, kind))
                return true;
        return false;
    }

    mrt::Ref<PresetCatalog::Entries> PresetCatalog::GetEntries(const Company* company, const mrt::Ref<mrt::String>& kind) const
    {
        // Created before the checks, so the caller gets a list it can iterate even when there is
        // nothing to offer.
        auto entries = mrt::New<Entries>();
        if (!company || !templates)
            return entries;
        for (const mrt::Ref<PresetTemplate>& t : *templates)
        {
            if (!t || !mrt::String::Equals(t->kind, kind))
                continue;
            // A separate object for each match: changing the entry's fields does not alter the
            // template.
            auto entry = mrt::New<PresetEntry>();
            entry->id = t->id;
            entry->kind = t->kind;
            entry->labelKey = t->labelKey;
            entry->sum = t->sum;
            // The comparison is strict, so the required level itself opens the entry. At office
            // level 2 the template that asks for 2 is open, and the one that asks for 3 is still
            // added, but locked.
            entry->locked = company->officeLevel < t->officeLevel;
            entries->Add(entry);
        }
        return entries;
    }

    void PresetCatalog::Bind(mrt::ClassBuilder<PresetCatalog>& c) { c.Field("templates", &PresetCatalog::templates); }

    void RegisterPresetCatalogClasses(mrt::Assembly& assembly)
    {
        assembly.Register<PresetTemplate>("Game", "PresetTemplate");
        assembly.Register<PresetCatalog>("Game", "PresetCatalog");
    }
}
