/*
 * Fills the list rows that offer research, levels, project features, feature types and staff
 * actions, each from a ResearchItem and an optional ResearchRowContext. OnBind in the base row
 * first borrows the director and data registry from the running game, then calls the row's own
 * Fill, which stores the item, shows its texts, icon and price, and in several rows clicks itself
 * when the context marks it as preselected. CanSelect later reads the stored item again to test
 * price and, for staff actions, the member's skills. Fill must therefore run before CanSelect or
 * the detail and marker methods that read the item.
 */
#include "game/ui/lists/ResearchRows.h"

#include "game/ui/panels/ResearchChoicePanel.h"

#include "game/flow/SessionParts.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/StaffCard.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;
    using WidgetParts::Required;

    namespace
    {
        // A function-local static, so the logger is created at the first call and not during
        // program start. It logs under StaffActionEntryView, whose methods are its users.
        const mrt::Ref<TallowinCommonCore::Logger>& RowLog()
        {
            static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<StaffActionEntryView>();
            return s_Log;
        }

        // Brings a member's skill to the scale of RequiredSkill1 and RequiredSkill2: a skill of
        // 0.25 becomes 125. The fraction is dropped, so 0.333 gives 166 and does not meet a
        // requirement of 167.
        int32_t ScaledSkill(double skill) { return StaticHelpers::FloorToInt(skill * 500.0); }
    }

    // RequirementGrades

    void RequirementGrade::Bind(mrt::ClassBuilder<RequirementGrade>& c)
    {
        c.Field("key", &RequirementGrade::key);
        c.Field("label", &RequirementGrade::label);
        c.Field("grade", &RequirementGrade::grade);
    }

    // Turns the four group weights into labelled grades for the requirement rows. The result is
    // either null, when the item asks for nothing, or a list of exactly four entries, in which a
    // weight of zero has a label but no grade.
    mrt::Ref<RequirementGrades::Grades> RequirementGrades::Build(const mrt::Ref<ResearchItem>& item)
    {
        const ResearchItem& asked = Required(item);
        // The order matters: index i also picks the entry in kGroupKeys, kLabelKeys and so the row
        // that will show it. Reordering one without the others would put a weight under the wrong
        // label.
        const double values[4] = {asked.GroupWeightDesign, asked.GroupWeightTech, asked.GroupWeightResearch, asked.GroupWeightSpeed};
        if (values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0)
            return nullptr;
        auto grades = mrt::New<Grades>();
        for (int i = 0; i < 4; ++i)
        {
            auto g = mrt::New<RequirementGrade>();
            g->key = mrt::Str(ResearchItem::kGroupKeys[i]);
            g->label = StaticHelpers::LocaGet(mrt::Str(kLabelKeys[i]));
            // Picks the grade text by threshold, highest first. Weights of 1.0, 0.5 and 0.2 take
            // the keys 0, 1 and 2, while a weight of 0 leaves the grade null, which
            // FillRequirementRows reads as not asked for.
            if (values[i] != 0)
                g->grade = StaticHelpers::LocaGet(mrt::Str(kGradeKeys[values[i] >= 1.0 ? 0 : values[i] >= 0.5 ? 1 : 2]));
            grades->Add(g);
        }
        return grades;
    }

    void RequirementRow::Show(const mrt::Ref<RequirementGrade>& grade)
    {
        // The rows are switched off at the start of each staff action Fill, so showing one has to
        // switch it on again.
        get_gameObject()->SetActive(true);
        const RequirementGrade& shown = Required(grade);
        if (labelText)
            RtlTextSetter::SetCanvasText(labelText, shown.label);
        // A null grade would leave the previous text in place; FillRequirementRows passes only
        // entries that have one.
        if (shown.grade && gradeText)
            RtlTextSetter::SetCanvasText(gradeText, shown.grade);
    }

    void RequirementRow::Bind(mrt::ClassBuilder<RequirementRow>& c)
    {
        c.Field("key", &RequirementRow::key);
        c.Field("labelText", &RequirementRow::labelText);
        c.Field("gradeText", &RequirementRow::gradeText);
    }

    // The rows read different parts of this context: preselectedA serves the research rows,
    // preselectedB the level rows and preselectedC the feature rows. staffKey goes to the staff
    // actions and selection to the feature types, while chosen tells whether the lead category is
    // already covered.
    void ResearchRowContext::Bind(mrt::ClassBuilder<ResearchRowContext>& c)
    {
        c.Field("preselectedA", &ResearchRowContext::preselectedA);
        c.Field("preselectedB", &ResearchRowContext::preselectedB);
        c.Field("preselectedC", &ResearchRowContext::preselectedC);
        c.Field("staffKey", &ResearchRowContext::staffKey);
        c.Field("chosen", &ResearchRowContext::chosen);
        c.Field("selection", &ResearchRowContext::selection);
    }

    // ResearchRowBase

    void ResearchRowBase::Clear()
    {
        // Only the name and the selection are reset here; the stored item, icon and price stay
        // until the next Fill.
        if (nameText)
            nameText->set_Text(mrt::String::Empty());
        SetSelected(false);
    }

    void ResearchRowBase::SetMarker(bool shown) { Required(marker).SetActive(shown); }

    void ResearchRowBase::OnSelectionChanged(bool selected)
    {
        // SetMarker demands a marker, so rows built without one are filtered out here.
        if (marker)
            SetMarker(selected);
    }

    void ResearchRowBase::OnBind(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::Object>& context)
    {
        // A context of another type, or none at all, becomes null here, which is why the Fill
        // methods test the pointer before use. This reference keeps the context alive during Fill,
        // so a row must copy what it needs and not keep the raw pointer.
        const mrt::Ref<ResearchRowContext> held = mrt::As<ResearchRowContext>(context);
        // A copy of the prefab has no director of its own: the running game's.
        RunningGame::Fill(director, RunningGame::Director());
        // Nor a data registry: the company's, which names the categories.
        if (const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr)
            RunningGame::Fill(registry, company->gameData);
        // Comes last because the rows' Fill methods rely on the director and registry obtained
        // above.
        Fill(Required(item), held.Get());
    }

    // The settings' sprite of a key; null without settings or for a key they lack.
    mrt::Ref<VE::Sprite> ResearchRowBase::SettingsSprite(const mrt::Ref<mrt::String>& key)
    {
        const mrt::Ref<GameConfig> settings = RunningGame::Settings();
        return settings ? settings->FindSprite(key) : nullptr;
    }

    // A row made without a name part (a panel's bare entry) shows no name.
    void ResearchRowBase::ShowName(const ResearchItem& item)
    {
        if (nameText)
            RtlTextSetter::SetCanvasText(nameText, StaticHelpers::LocaGet(item.Name));
    }

    void ResearchRowBase::ShowCategoryIcon(const ResearchItem& item)
    {
        // Leaving early also means that a row without an icon part needs no registry.
        if (!icon)
            return;
        icon->set_sprite(RunningGame::CategoryIcon(static_cast<int32_t>(Required(registry).ParseCategory(item.Category))));
    }

    // Only a list that the row's services hold can lack the lead category: a
    // row filled without one (the research panels outside a game's creation)
    // selects nothing by itself.
    bool ResearchRowBase::NoneChosenOfLead(const ResearchRowContext* context)
    {
        // No context or no list answers false, but an empty list answers true: it exists and holds
        // nothing of the lead category.
        if (!context || !context->chosen)
            return false;
        // Null entries and items without a category are passed over and do not count as lead.
        for (const mrt::Ref<ResearchItem>& chosen : *context->chosen)
            if (chosen && chosen->Category && chosen->Category->View() == std::u16string_view(kLeadCategory))
                return false;
        return true;
    }

    // Compares ids by content, not by reference. A missing list holds nothing, so callers need not
    // test it first.
    bool ResearchRowBase::Holds(const mrt::Ref<ResearchRowContext::Ids>& ids, const mrt::Ref<mrt::String>& id)
    {
        if (ids)
            for (const mrt::Ref<mrt::String>& held : *ids)
                if (mrt::String::Equals(held, id))
                    return true;
        return false;
    }

    void ResearchRowBase::Bind(mrt::ClassBuilder<ResearchRowBase>& c)
    {
        c.Field("nameText", &ResearchRowBase::nameText);
        c.Field("icon", &ResearchRowBase::icon);
        c.Field("price", &ResearchRowBase::price);
        c.Field("marker", &ResearchRowBase::marker);
        c.Method("Clear", &ResearchRowBase::Clear);
        c.Method("SetMarker", &ResearchRowBase::SetMarker, {"shown"});
    }

    namespace
    {
        // The match is exact, including upper and lower case; an item without a category is not
        // lead.
        bool IsLead(const ResearchItem& item) { return item.Category && item.Category->View() == std::u16string_view(ResearchRowBase::kLeadCategory); }
    }

    // ResearchEntryView

    void ResearchEntryView::Fill(ResearchItem& item, const ResearchRowContext* context)
    {
        set_Data(mrt::Ref<ResearchItem>(&item));
        ShowName(item);
        // Both cases assign a value, so a reused row does not keep the style of its previous item.
        styleIndex = IsLead(item) ? 2 : 0;
        // Items without a category fall back to their own id as the key.
        iconKey = mrt::String::IsNullOrEmpty(item.Category) ? item.Id : item.Category;
        ShowCategoryIcon(item);
        // What starting the research charges: its cash cost and its points.
        // (The item's value a hundredfold, a part's worth, is no price of a
        // research: at the first release it read 1M for a 20K research.)
        Required(price).SetCosts(item.get_ResearchCost(), item.get_ResearchPointCost());
        // Selection is cleared before the possible click below, so a reused row does not carry
        // over the state of its last item.
        SetSelected(false);
        if ((context && Holds(context->preselectedA, item.Id)) || NoneChosenOfLead(context))
            OnClick();
        // The topic entry's row names itself to the research choice it lists in.
        if (const mrt::Ref<ResearchChoicePanel> panel = GetComponentInParent<ResearchChoicePanel>())
            if (const mrt::Ref<ResearchItem> entry = panel->TopicEntry(); entry && mrt::String::Equals(entry->Id, item.Id))
                panel->set_TopicPreview(mrt::RefTo(this));
    }

    // Overwrites the name with a given text, taken as it is without a language lookup. The stored
    // item is left alone, so CanSelect still judges the same research.
    void ResearchEntryView::ShowPreview(const mrt::Ref<mrt::String>& text, bool highlighted)
    {
        if (nameText)
            RtlTextSetter::SetCanvasText(nameText, text);
        if (marker)
            SetMarker(highlighted);
    }

    bool ResearchEntryView::CanSelect()
    {
        const ResearchItem& item = Required(get_Data());
        // Tests the same two amounts that Fill put on the price tag, so what is shown and what is
        // checked agree.
        return Required(price).CheckAffordable(item.get_ResearchCost(), item.get_ResearchPointCost());
    }

    // ResearchLevelEntryView

    void ResearchLevelEntryView::Fill(ResearchItem& item, const ResearchRowContext* context)
    {
        set_Data(mrt::Ref<ResearchItem>(&item));
        iconKey = item.Id;
        ShowName(item);
        ShowCategoryIcon(item);
        // A level costs money only, hence the 0 for points here and in CanSelect.
        Required(price).SetCosts(item.get_LevelValue(), 0);
        SetSelected(false);
        if (context && Holds(context->preselectedB, item.Id))
            OnClick();
    }

    bool ResearchLevelEntryView::CanSelect() { return Required(price).CheckAffordable(Required(get_Data()).get_LevelValue(), 0); }

    // ProjectFeatureEntryView

    void ProjectFeatureEntryView::Fill(ResearchItem& item, const ResearchRowContext* context)
    {
        set_Data(mrt::Ref<ResearchItem>(&item));
        ShowName(item);
        iconKey = mrt::String::IsNullOrEmpty(item.Category) ? item.Id : item.Category;
        // Each feature shows its category's tile (the row kept its prefab's one for all).
        ShowCategoryIcon(item);
        // Company and project may both be absent; the price is then asked for with a null project.
        const mrt::Ref<Company> company = Required(director).GetCompany();
        const mrt::Ref<GameProject> project = company ? company->currentProject : nullptr;
        bool alreadyIn = false;
        if (project && project->features)
            for (const auto& feature : *project->features)
                if (feature && mrt::String::Equals(feature->Id, item.Id))
                    alreadyIn = true;
        // A feature that the current project already contains is not charged again, so its cost is
        // 0 and the price object below is hidden.
        const double cost = alreadyIn ? 0.0 : item.PriceForProject(project.Get());
        Required(priceObject).SetActive(cost != 0);
        RtlTextSetter::SetCanvasText(priceText, TextFormat::ShortNumber(cost));
        SetSelected(false);
        // The else keeps a row that is both preselected and lead from being clicked twice. The
        // second case lets a lead feature select itself while the chosen list has no lead entry.
        if (context && Holds(context->preselectedC, item.Id))
            OnClick();
        else if (IsLead(item) && NoneChosenOfLead(context))
            OnClick();
    }

    void ProjectFeatureEntryView::SetMarker(bool shown)
    {
        const mrt::Ref<ResearchItem> item = get_Data();
        // For a lead feature whose marker is on, the first call only shakes the button and leaves
        // the marker as it was, whatever value was asked for. With the marker on, SetMarker(false)
        // shakes, and a second SetMarker(false) hides it, because markerShaken now lets the call
        // through. The lead test comes before the marker is read, so other rows go straight to the
        // base.
        if (item && IsLead(*item) && Required(marker).get_activeSelf() && !markerShaken)
        {
            markerShaken = true;
            if (button)
                button->Shake();
            return;
        }
        ResearchRowBase::SetMarker(shown);
    }

    void ProjectFeatureEntryView::Bind(mrt::ClassBuilder<ProjectFeatureEntryView>& c)
    {
        c.Field("priceObject", &ProjectFeatureEntryView::priceObject);
        c.Field("priceText", &ProjectFeatureEntryView::priceText);
    }

    // FeatureTypeEntryView

    void FeatureTypeEntryView::Fill(ResearchItem& item, const ResearchRowContext* context)
    {
        set_Data(mrt::Ref<ResearchItem>(&item));
        if (item.Kind && item.Kind->View() == std::u16string_view(kLeadType))
            styleIndex = 1;
        iconKey = item.Kind;
        ShowName(item);
        const mrt::Ref<Company> company = Required(director).GetCompany();
        RtlTextSetter::SetCanvasText(priceText, TextFormat::ShortNumber(item.PriceForProject(company ? company->currentProject.Get() : nullptr)));
        // Lowercasing the id makes the search below ignore its case, which works only as long as
        // kIconTexts are themselves lower case.
        const mrt::Ref<mrt::String> id = item.Id ? item.Id->ToLowerInvariant() : mrt::String::Empty();
        // The first match wins: an id containing both texts takes icon 0, and one containing
        // neither takes icon 2.
        const int32_t which = id->Contains(kIconTexts[0]) ? 0 : id->Contains(kIconTexts[1]) ? 1 : 2;
        if (icon)
            icon->set_sprite(SettingsSprite(mrt::Str(kIconKeys[which])));
        // A selection that is not a ResearchItem becomes null and selects nothing. The comparison
        // below goes by id, so a different object with the same id still counts as the selected
        // one.
        const mrt::Ref<ResearchItem> selected = context ? mrt::As<ResearchItem>(context->selection) : nullptr;
        SetSelected(false);
        if (selected && mrt::String::Equals(selected->Id, item.Id))
            OnClick();
    }

    mrt::Ref<mrt::String> FeatureTypeEntryView::DebugName()
    {
        // Uses the raw Name key, not its translation, and leaves the parentheses empty when there
        // is no item or name.
        const mrt::Ref<mrt::String> key = get_Data() ? get_Data()->Name : nullptr;
        return mrt::Str("FeatureTypeEntryView(") + (key ? key : mrt::String::Empty()) + mrt::Str(")");
    }

    void FeatureTypeEntryView::Bind(mrt::ClassBuilder<FeatureTypeEntryView>& c)
    {
        c.Field("priceText", &FeatureTypeEntryView::priceText);
        c.Method("DebugName", &FeatureTypeEntryView::DebugName);
    }

    // ResearchCostEntryView

    void RowAnchor::Bind(mrt::ClassBuilder<RowAnchor>& c) { c.Field("target", &RowAnchor::target); }

    // The context is ignored: this row neither preselects nor clicks itself.
    void ResearchCostEntryView::Fill(ResearchItem& item, const ResearchRowContext*)
    {
        set_Data(mrt::Ref<ResearchItem>(&item));
        ShowName(item);
        if (item.Id && item.Id->View() == std::u16string_view(kAnchoredId))
        {
            styleIndex = 2;
            // Hands this row to the anchor as its target, so that the entry with the anchored id
            // can be found from outside the list.
            if (anchor)
                anchor->SetTarget(mrt::Ref<mrt::Object>(this));
        }
        ShowCategoryIcon(item);
        Required(price).SetCosts(item.get_ResearchCost(), item.get_ResearchPointCost());
    }

    bool ResearchCostEntryView::CanSelect()
    {
        const ResearchItem& item = Required(get_Data());
        return Required(price).CheckAffordable(item.get_ResearchCost(), item.get_ResearchPointCost());
    }

    void ResearchCostEntryView::ShowDetails()
    {
        const ResearchItem& item = Required(get_Data());
        ShowName(item);
        RtlTextSetter::SetCanvasText(descriptionText, StaticHelpers::LocaGet(item.Description));
        // The duration is optional; without an override the details line consists of the caption
        // alone.
        const mrt::Ref<mrt::String> value = item.DurationOverride.HasValue() ? StaticHelpers::FormatNumber(item.DurationOverride.Value()) : mrt::String::Empty();
        RtlTextSetter::SetCanvasText(detailsText, StaticHelpers::LocaGet(mrt::Str(kDetailsCaptionKey)) + value);
        if (picture)
            picture->set_sprite(SettingsSprite(item.IconName));
    }

    void ResearchCostEntryView::Bind(mrt::ClassBuilder<ResearchCostEntryView>& c)
    {
        c.Field("descriptionText", &ResearchCostEntryView::descriptionText);
        c.Field("detailsText", &ResearchCostEntryView::detailsText);
        c.Field("picture", &ResearchCostEntryView::picture);
        c.Field("anchor", &ResearchCostEntryView::anchor);
        c.Method("ShowDetails", &ResearchCostEntryView::ShowDetails);
    }

    // StaffActionEntryView

    void StaffActionEntryView::Fill(ResearchItem& item, const ResearchRowContext* context)
    {
        const mrt::Ref<ResearchItem> model(&item);
        set_Data(model);
        ShowName(item);
        // A copy of the scene's row has no catalogue of its own: the running game's.
        if (!catalog)
            if (const DirectorServices* running = SessionParts::ServicesOf(director.Get()))
                catalog = running->StaffActions;
        // Without a catalogue the icon of group 0 is used.
        const int32_t iconId = catalog ? catalog->GroupOf(model) : 0;
        Required(price).SetCosts(item.get_ResearchCost(), item.get_ResearchPointCost());
        if (icon)
            icon->set_sprite(RunningGame::StaffGroupIcon(iconId));
        // All rows are hidden first, because FillRequirementRows only switches on the ones it
        // needs and a reused row may still show those of its last action.
        if (requirementRows)
            for (const mrt::Ref<RequirementRow>& row : *requirementRows)
                if (row)
                    row->get_gameObject()->SetActive(false);
        // With hints off, or with an item that has no weights, no requirement row appears. This is
        // also where the director is first demanded; the plain access further down relies on it.
        if (Required(director).ShowFitHints())
            if (const mrt::Ref<RequirementGrades::Grades> grades = RequirementGrades::Build(model))
                FillRequirementRows(grades);

        // Has to be set before FindStaff, which reads it; a null key sends that method to the
        // director's pending choice.
        staffKey = context ? context->staffKey : nullptr;
        const mrt::Ref<Character> staff = FindStaff();
        const mrt::Ref<Company> company = director->GetCompany();
        bool met = true;
        // An action without a condition is open to everyone. If the condition refuses, the button
        // still stays usable when a member is found and both skills suffice: with requirements of
        // 100 and 50, skills of 0.25 and 0.125 scale to 125 and 62 and pass. CanSelect evaluates
        // the condition again and refuses such a click.
        if (item.AvailabilityCondition && !item.AvailabilityCondition(staff.Get(), company.Get()))
            met = staff && ScaledSkill(staff->designSkill) >= item.RequiredSkill1 && ScaledSkill(staff->techSkill) >= item.RequiredSkill2;
        // The button is set in a later frame, when the row may already be gone. The weak reference
        // neither keeps it alive nor lets the callback touch a destroyed row, and met is captured
        // by value because the locals have ended by then.
        const mrt::WeakRef<StaffActionEntryView> self(mrt::Ref<StaffActionEntryView>(this));
        AppRoot::RunAfterFrames([self, met] {
            if (const mrt::Ref<StaffActionEntryView> row = self.Lock())
                row->SetButtonInteractable(met);
        });
    }

    // Matches grades to the prepared rows by key, so the order of the rows in the list does not
    // matter. A null grade or one without a matching row is logged and skipped, and the remaining
    // ones are still shown.
    void StaffActionEntryView::FillRequirementRows(const mrt::Ref<RequirementGrades::Grades>& grades)
    {
        if (!grades)
        {
            RowLog()->Error(mrt::Str(kNoGradesError));
            return;
        }
        for (const mrt::Ref<RequirementGrade>& grade : *grades)
        {
            if (!grade)
            {
                RowLog()->Error(mrt::Str(kNullGradeError));
                continue;
            }
            mrt::Ref<RequirementRow> found;
            if (requirementRows)
                for (const mrt::Ref<RequirementRow>& row : *requirementRows)
                    if (row && mrt::String::Equals(row->key, grade->key))
                    {
                        found = row;
                        // With duplicate keys the first row is used and the others stay hidden.
                        break;
                    }
            if (!found)
            {
                RowLog()->Error(mrt::Str(kNoRowError) + (grade->key ? grade->key : mrt::String::Empty()));
                continue;
            }
            // A requirement the action does not ask for stays hidden.
            if (grade->grade)
                found->Show(grade);
        }
    }

    // Resolves the member anew at each call. When the row has no key of its own, a change of the
    // director's selection between Fill and CanSelect therefore changes whose skills are tested.
    // The result may be null, for lack of a company, a key or a match.
    mrt::Ref<Character> StaffActionEntryView::FindStaff() const
    {
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!company)
            return nullptr;
        // A list that hands its rows no member (the staff research panel's)
        // is for the member the director's pending choice names.
        mrt::Ref<mrt::String> key = staffKey;
        if (!key)
            if (const DirectorRunState* running = SessionParts::RunStateOf(director.Get()); running && running->UiState)
                key = running->UiState->SelectedCharacterId;
        return key ? company->FindCharacterById(key) : nullptr;
    }

    // Allows the action only if its condition accepts and the price can be paid. On refusal it
    // also signals on the staff card which skill falls short, possibly both.
    bool StaffActionEntryView::CanSelect()
    {
        const ResearchItem& item = Required(get_Data());
        const mrt::Ref<Character> staff = FindStaff();
        const mrt::Ref<Company> company = Required(director).GetCompany();
        bool refused = false;
        if (item.AvailabilityCondition && !item.AvailabilityCondition(staff.Get(), company.Get()))
        {
            refused = true;
            if (staff && staffCard)
            {
                // Uses the same scaling as Fill, so the signals agree with the test behind the
                // button's state.
                if (ScaledSkill(staff->designSkill) < item.RequiredSkill1)
                    staffCard->SignalSkillOne();
                if (ScaledSkill(staff->techSkill) < item.RequiredSkill2)
                    staffCard->SignalSkillTwo();
            }
        }
        // Evaluated on its own line, so the price check runs even when the condition has already
        // refused; inside the && below it could be skipped.
        const bool affordable = Required(price).CheckAffordable(item.get_ResearchCost(), item.get_ResearchPointCost());
        return affordable && !refused;
    }

    void StaffActionEntryView::Bind(mrt::ClassBuilder<StaffActionEntryView>& c)
    {
        c.Field("requirementRows", &StaffActionEntryView::requirementRows);
        c.Field("catalog", &StaffActionEntryView::catalog);
        c.Field("staffCard", &StaffActionEntryView::staffCard);
    }

    void RegisterResearchRowClasses(mrt::Assembly& a)
    {
        a.Register<RequirementGrade>("Game", "RequirementGrade");
        a.Register<RequirementRow>("Game", "RequirementRow");
        a.Register<ResearchRowContext>("Game", "ResearchRowContext");
        // The shared base is registered as abstract, since only the concrete rows supply a Fill
        // for their items.
        RegisterListItemClass<ResearchRowBase>(a, "Game", "ResearchRowBase").Abstract();
        a.Register<ResearchEntryView>("Game", "ResearchEntryView");
        a.Register<ResearchLevelEntryView>("Game", "ResearchLevelEntryView");
        a.Register<ProjectFeatureEntryView>("Game", "ProjectFeatureEntryView");
        a.Register<FeatureTypeEntryView>("Game", "FeatureTypeEntryView");
        a.Register<RowAnchor>("Game", "RowAnchor");
        a.Register<ResearchCostEntryView>("Game", "ResearchCostEntryView");
        a.Register<StaffActionEntryView>("Game", "StaffActionEntryView");
    }
}
