/*
 * Lets the player set up one of three development stages of the running project: weigh the stage's
 * areas with sliders, tick features to buy and, for larger projects, put staff on the areas.
 * OnShown loads the areas, stored slider values and assignments into the widgets, and later
 * changes pass through UpdateCost, UpdateShares and UpdateWorkloads, which refresh what is
 * displayed. Confirm then charges the cost, adds the features to the project and starts the
 * stage's tasks. Sliders, focusItems and focusSlots are matched by index, so entry i of each must
 * stand for the same area. Slider values and ticked feature ids are also kept in the creation
 * state, outside the panel.
 */
#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/panels/DevelopmentStagePanel.h"

#include <cmath>
#include <map>
#include <string>

#include "game/flow/AutoSave.h"
#include "game/flow/GameCreation.h"
#include "game/flow/SessionParts.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/staff/Character.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/ui/panels/PriceLine.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/engine/IMGUI/GUILayout.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // A text that is absent or already destroyed is skipped, so callers can pass optional
        // labels without testing them.
        void SetText(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& value)
        {
            if (IsLive(text))
                VE::TextMesh::RtlTextSetter::SetCanvasText(text, value);
        }
    }

    // The lists exist from the start because the methods below loop over them without a null test.
    DevelopmentStagePanel::DevelopmentStagePanel()
: sliderColours(mrt::New<mrt::List<VE::Color>>()), focusSlots(mrt::New<mrt::List<mrt::Ref<StaffSlot>>>()),
          focusItems(mrt::New<CreationState::AreaList>()), selectedFeatures(mrt::New<Features>())
    {
    }

    // Fills links that are still empty, so it can be called again at any time and leaves a
    // session, featureSource or stageAreas that is already set as it is. Methods that need
    // featureSource call it first and still handle the case that none was found.
    void DevelopmentStagePanel::ResolveParts()
    {
        if (!session && appRoot)
            session = appRoot->Director;
        FillMakingLinks(session.Get(), creation, autoSave);
        // The scene cannot name the running game's processor; it is the one the rules run with.
        if (const DirectorServices* services = SessionParts::ServicesOf(session.Get()))
        {
            if (!featureSource)
                featureSource = services->WeeklyProcessor;
            if (!stageAreas)
                stageAreas = services->ItemCatalog;
        }
    }

    // The pointer is borrowed from the session and is null while there is no session or no
    // company.
    Company* DevelopmentStagePanel::RunningCompany() const { return session ? session->GetCompany().Get() : nullptr; }

    // A non-null result implies that RunningCompany is non-null too, which Confirm relies on when
    // it dereferences the company.
    GameProject* DevelopmentStagePanel::Project() const
    {
        const Company* company = RunningCompany();
        return company ? company->currentProject.Get() : nullptr;
    }

    // Compares by Id, not by object, so another instance of the same feature counts as owned.
    // Without a project or a research list nothing is owned, and a ticked feature is then charged.
    bool DevelopmentStagePanel::Owns(const ResearchItem* feature) const
    {
        const GameProject* project = Project();
        if (!project || !project->valuedResearch || !feature)
            return false;
        for (const mrt::Ref<ResearchItem>& owned : *project->valuedResearch)
            if (owned && mrt::String::Equals(owned->Id, feature->Id))
                return true;
        return false;
    }

    // Returns a pointer into the creation state, so writing through it changes the stored defaults
    // directly. Stages count from 1 to 3; another number, or a missing creation, is logged and
    // gives null, which callers must test.
    std::vector<double>* DevelopmentStagePanel::GetStageDefaults(int32_t stage)
    {
        if (stage < 1 || stage > 3 || !creation)
        {
            get_logger()->Error(mrt::Str(kUnknownStageError + std::to_string(stage)));
            return nullptr;
        }
        return creation->StageDefaults(stage);
    }

    // Keeps the raw slider positions for the current stage, not the normalized shares, so the
    // sliders can be put back where the player left them.
    void DevelopmentStagePanel::StoreStageDefaults()
    {
        // Creation is tested here first because its CurrentStage is needed for the argument.
        std::vector<double>* defaults = creation ? GetStageDefaults(creation->CurrentStage()) : nullptr;
        if (!defaults)
            return;
        // Makes indexes 0 to 2 valid: a shorter list is padded with 0 and keeps its values, a
        // longer one is cut. If the sliders are gone, percentages is empty and the loop below
        // leaves the stored values alone.
        defaults->resize(3, 0.0);
        const std::vector<double> percentages = GetSliderPercentages();
        for (size_t i = 0; i < 3 && i < percentages.size(); ++i)
            (*defaults)[i] = percentages[i];
    }

    // A slider value of 0.4 comes out as 40. Without live sliders the result is empty, so callers
    // bound their loops by its size.
    std::vector<double> DevelopmentStagePanel::GetSliderPercentages() const
    {
        std::vector<double> out;
        if (IsLive(focusSliders))
        {
            const auto values = focusSliders->GetValues();
            for (const float value : *values)
                out.push_back(value * 100.0);
        }
        return out;
    }

    void DevelopmentStagePanel::SetSliderPercentages(const std::vector<double>& percentages)
    {
        if (!IsLive(focusSliders))
        {
            get_logger()->Warning(mrt::Str(kSliderCountWarning));
            return;
        }
        // A copy: each slider's change stores all three as the stage's defaults.
        const std::vector<float> values(percentages.begin(), percentages.end());
        focusSliders->SetValues(&values);
    }

    // Sums the ticked features the project does not own yet. With features priced 5000 and 3000
    // ticked and the first already owned, the cost is 3000. The result therefore drops to 0 once
    // Confirm has added the features to the project.
    double DevelopmentStagePanel::GetSelectedFeaturesCost() const
    {
        double cost = 0;
        for (const mrt::Ref<ResearchItem>& feature : *selectedFeatures)
            if (feature && !Owns(feature.Get()))
                cost += feature->PriceForProject(Project());
        return cost;
    }

    // Keeps selectedFeatures and the creation's chosen ids in step. A feature that is already
    // ticked returns early, which stops its id from being entered twice.
    void DevelopmentStagePanel::OnItemAdded(const mrt::Ref<ResearchItem>& feature)
    {
        if (!feature || selectedFeatures->Contains(feature))
            return;
        selectedFeatures->Add(feature);
        if (creation && feature->Id)
            creation->ChosenFeatureIds().emplace_back(feature->Id->View());
        // Both displays depend on the selection: the cost sums it, and the area captions take
        // their percentage from it.
        UpdateCost();
        UpdateShares();
    }

    // The counterpart of OnItemAdded. Removing a feature that is not in the lists changes neither
    // of them, and an id stored more than once is erased completely.
    void DevelopmentStagePanel::OnItemRemoved(const mrt::Ref<ResearchItem>& feature)
    {
        selectedFeatures->Remove(feature);
        if (creation && feature && feature->Id)
            std::erase(creation->ChosenFeatureIds(), std::u16string(feature->Id->View()));
        UpdateCost();
        UpdateShares();
    }

    // Shows how busy each staff member would be with the current assignments. Null shares means
    // the sliders are read and normalized here. With write false the new loads go to the bars
    // alone; with write true they replace the stored workloads, and since a load starts from the
    // stored value, a second such call would add the same shares again.
    void DevelopmentStagePanel::UpdateWorkloads(const std::vector<double>* shares, bool write)
    {
        GameProject* project = Project();
        Company* company = RunningCompany();
        if (!project || !project->HasLargerSize() || !company || !company->staff)
            return;
        const std::vector<double> current = shares ? *shares : NormalizeShares(GetSliderPercentages());
        ResolveParts();
        // The size rank shrinks the load that fills a bar: the formula below comes to load * scale
        // / 300. At scale 1 a load of 150 shows as 0.5; at scale 2 a load of 75 does. Without a
        // feature source the scale is 1.
        const double scale = featureSource ? featureSource->GetSizeRank(project) : 1.0;
        std::map<std::u16string, double> loads;
        for (const mrt::Ref<Character>& member : *company->staff)
        {
            if (!member || !member->id || !member->condition)
                continue;
            // An unset workload becomes 0 even when write is false, because Value is read right
            // after.
            if (!member->condition->workload.HasValue())
                member->condition->workload = 0.0;
            // Starts from the work the member already has. With a stored workload of 10 and two
            // areas whose shares are 50 and 20, the load ends at 80.
            double load = member->condition->workload.Value();
            // Every area the member is put on adds its share.
            for (int32_t i = 0; i < focusSlots->Count() && i < static_cast<int32_t>(current.size()); ++i)
            {
                const mrt::Ref<StaffSlot>& slot = (*focusSlots)[i];
                const mrt::Ref<DraggableFace> face = IsLive(slot) && IsLive(slot->face) ? slot->face : nullptr;
                if (face && mrt::String::Equals(face->get_CharacterId(), member->id))
                    load += current[static_cast<size_t>(i)];
            }
            const std::u16string id(member->id->View());
            // Recorded before the widget lookup, so a member whose widget is missing loses the bar
            // but still has the load written.
            loads[id] = load;
            const mrt::Ref<DraggableFace> widget = StaffWidget(id);
            if (!widget)
            {
                get_logger()->Error(mrt::Str(std::string(kNoStaffWidgetError) + member->id->ToUtf8()));
                continue;
            }
            // A full bar is the whole team capacity of the project's size.
            widget->ShowWorkload(static_cast<float>(load * (100.0 / (300.0 / scale)) / 100.0));
        }
        // Members skipped in the first loop have no entry in loads and keep their workload.
        if (write)
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member && member->id && member->condition)
                    if (const auto load = loads.find(std::u16string(member->id->View())); load != loads.end())
                        member->condition->workload = load->second;
    }

    // Refreshes what follows from the slider positions: the workload bars and the captions of the
    // category tabs. It reads sliders, areas, slots and selection together, so it has to run after
    // all of them are in place.
    void DevelopmentStagePanel::UpdateShares()
    {
        const std::vector<double> shares = NormalizeShares(GetSliderPercentages());
        GameProject* project = Project();
        // The shares are handed over already normalized, and false keeps this a preview that may
        // run on any change without adding up workloads.
        UpdateWorkloads(&shares, false);
        ResolveParts();
        for (int32_t i = 0; i < focusItems->Count() && i < static_cast<int32_t>(shares.size()); ++i)
        {
            const mrt::Ref<ConfigurationItem>& item = (*focusItems)[i];
            if (!item || !item->id)
                continue;
            // An area is the experience of one category: its features are that category's.
            auto features = mrt::New<Features>();
            // A ticked feature belongs to the area when the experience key of its category equals
            // the area's id. Without categoryTitles the list stays empty and the caption is the
            // plain area name.
            for (const mrt::Ref<ResearchItem>& feature : *selectedFeatures)
                if (feature && categoryTitles &&
                    mrt::String::Equals(GameDataRegistry::ExperienceKey(categoryTitles->GetCategoryOfItem(feature)), item->id))
                    features->Add(feature);
            // Rounded before it is compared, so the test against 100.0 is exact: 99.7 becomes 100
            // and shows the plain name, while 79.6 becomes 80 and is added to the caption.
            const double p = featureSource ? std::nearbyint(featureSource->GetFocusShare(project, features, shares[static_cast<size_t>(i)])) : 100.0;
            mrt::Ref<mrt::String> label = StaticHelpers::LocaGet(item->nameKey ? item->nameKey : mrt::String::Empty());
            if (p != 100.0 && features->Count() > 0)
                label = StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kShareLabelKey)), {mrt::FormatArg(label), mrt::FormatArg(static_cast<int32_t>(p))});
            // The tab of the area's category page, rewritten only when it changes.
            for (size_t page = 0; page < std::size(kCategoryOrder) && page < tabs.size(); ++page)
            {
                // Page numbers and kCategoryOrder run in parallel, because BuildSections adds one
                // section per category in that order. The loop does not stop at a match, so
                // several pages sharing one experience key would all get the caption.
                const auto category = static_cast<ResearchCategory>(kCategoryOrder[page]);
                if (!mrt::String::Equals(GameDataRegistry::ExperienceKey(category), item->id))
                    continue;
                const mrt::Ref<ButtonWidget> button = tabs[page] ? tabs[page]->get_Button() : nullptr;
                const mrt::Ref<VE::TextMesh::MTX_TextBase> caption = IsLive(button) ? button->get_label() : nullptr;
                if (IsLive(caption) && !mrt::String::Equals(caption->get_Text(), label))
                    button->SetText(label);
            }
        }
    }

    void DevelopmentStagePanel::UpdateCost()
    {
        SetText(costText,
                StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kCostKey)), {mrt::FormatArg(TextFormat::ShortNumber(GetSelectedFeaturesCost()))}));
    }

    void DevelopmentStagePanel::OnConfirmClicked()
    {
        // The action holds a weak reference, so it does not keep the panel alive and does nothing
        // if the panel is gone when it runs.
        const mrt::WeakRef<DevelopmentStagePanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<DevelopmentStagePanel> panel = self.Lock())
                panel->Confirm();
        }));
    }

    // Applies the stage in a fixed order: check the staff, store sliders and ratings, charge, add
    // the features, then start the tasks. The check comes first so that a refusal leaves cash,
    // project and defaults untouched.
    void DevelopmentStagePanel::Confirm()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        GameProject* project = Project();
        if (!project)
            return;
        Company& company = *RunningCompany();
        std::vector<mrt::Ref<mrt::String>> staffIds;
        // Besides refusing, this fills staffIds with one id per area in focusItems order, the form
        // StartStageTasks is given below. For a project of the smallest size it passes and the
        // list stays empty.
        if (ShakeUnstaffedAreas(&staffIds))
            return;
        const int32_t stage = creation->CurrentStage();
        StoreStageDefaults();
        // Each area's rating is its slider's normalized share: untouched
        // sliders give a third each (the raw positions would give an area
        // left at 0 no work at all).
        const std::vector<double> shares = NormalizeShares(GetSliderPercentages());
        for (int32_t i = 0; i < focusItems->Count() && i < static_cast<int32_t>(shares.size()); ++i)
            if ((*focusItems)[i])
                (*focusItems)[i]->Rating = shares[static_cast<size_t>(i)];
        // Must be worked out before the features are added to the project, since owned features
        // count as free and the cost would come out as 0.
        const double cost = GetSelectedFeaturesCost();
        if (cost != 0)
            company.AdjustCash(-cost, LocalText::Format(LocalText::Lookup(mrt::Str(kCashLabelKey)), {stage}));
        // The project may not have a list yet; Owns treats that as owning nothing, but adding
        // needs one.
        if (!project->valuedResearch)
            project->valuedResearch = mrt::New<Features>();
        // Owns looks at the list as it grows, so two ticked features with the same Id enter it
        // once.
        for (const mrt::Ref<ResearchItem>& feature : *selectedFeatures)
            if (feature && !Owns(feature.Get()))
                project->valuedResearch->Add(feature);
        // At the last stage the chosen ids are replaced by everything the project now owns, which
        // takes in features from earlier stages. It has to follow the loop above, or this stage's
        // additions would be left out.
        if (stage == 3)
        {
            std::vector<std::u16string>& chosen = creation->ChosenFeatureIds();
            chosen.clear();
            for (const mrt::Ref<ResearchItem>& owned : *project->valuedResearch)
                if (owned && owned->Id)
                    chosen.emplace_back(owned->Id->View());
        }
        // The request is optional: a panel shown without ChoicesArgs has no completion to call but
        // still starts the stage.
        if (stageRequest && stageRequest->Completion)
            stageRequest->Completion();
        // The creation's start of the stage writes the same workloads the bars show.
        creation->StartStageTasks(focusItems, staffIds);
        GoToState(mrt::Str(UiStates::kInGame));
        // Each stage answered is kept, as the game's start is: a large
        // game's months of development otherwise wait for its release for
        // the next autosave, and a closed window plays them again.
        if (autoSave)
            autoSave->AutoSaveSoon();
    }

    // Returns true if any area lacks a valid member, and shakes the slots concerned. Projects of
    // the smallest size need no staff and pass at once. A non-null staffIds gets one entry per
    // area, null where nobody is placed, so its indexes stay aligned with focusItems.
    bool DevelopmentStagePanel::ShakeUnstaffedAreas(std::vector<mrt::Ref<mrt::String>>* staffIds)
    {
        GameProject* project = Project();
        const Company* company = RunningCompany();
        if (!project || !project->HasLargerSize() || !company)
            return false;
        // Every area needs a member who is still on the staff.
        bool missing = false;
        for (int32_t i = 0; i < focusItems->Count(); ++i)
        {
            const mrt::Ref<StaffSlot> slot = i < focusSlots->Count() ? (*focusSlots)[i] : nullptr;
            const mrt::Ref<DraggableFace> face = IsLive(slot) && IsLive(slot->face) ? slot->face : nullptr;
            const mrt::Ref<mrt::String> id = face ? face->get_CharacterId() : nullptr;
            // The face may show a member who has since left the company, so the id is looked up
            // again. The loop goes on after a miss, letting all unstaffed slots shake together; an
            // area without a slot still counts as missing.
            if (!id || !company->FindCharacterById(id))
            {
                missing = true;
                if (IsLive(slot))
                    TimedRoutines::Shake(mrt::Ref<VE::MonoBehaviour>(slot), slot->get_transform(), 0.2f);
            }
            if (staffIds)
                staffIds->push_back(id);
        }
        return missing;
    }

    // Gives an empty list, not null, when there is no company or feature source; in that case the
    // fixed first-stage feature is left out as well.
    mrt::Ref<DevelopmentStagePanel::Features> DevelopmentStagePanel::OfferedFeatures()
    {
        auto offered = mrt::New<Features>();
        Company* company = RunningCompany();
        ResolveParts();
        if (!featureSource || !company)
            return offered;
        // The first stage always offers one feature, whether researched or not.
        if (creation && creation->CurrentStage() == 1 && categoryTitles)
            if (const mrt::Ref<ResearchItem> fixed = categoryTitles->FindResearchItem(mrt::Str(kStageOneFeatureId)))
                offered->Add(fixed);
        const mrt::Ref<Features> available = featureSource->GetDevelopmentItems(company);
        for (const mrt::Ref<ResearchItem>& item : *available)
        {
            // The fixed feature may also be among the available ones and must not be listed twice.
            if (!item || offered->Contains(item))
                continue;
            // Features of this kind are offered only when the project already has them.
            if (item->Kind && item->Kind->View() == std::u16string_view(kOwnedOnlyKind) && !Owns(item.Get()))
                continue;
            offered->Add(item);
        }
        return offered;
    }

    // Starts a new, empty selection and splits the offered features into one section per category.
    void DevelopmentStagePanel::BuildSections()
    {
        selectedFeatures = mrt::New<Features>();
        const mrt::Ref<Features> offered = OfferedFeatures();
        int32_t page = 0;
        int32_t shown = 0;
        // A category without features still gets its section and page number. Skipping it would
        // shift the later pages, and UpdateShares would write captions on the wrong tabs.
        for (const int32_t category : kCategoryOrder)
        {
            auto group = mrt::New<Features>();
            for (const mrt::Ref<ResearchItem>& item : *offered)
                if (categoryTitles && static_cast<int32_t>(categoryTitles->GetCategoryOfItem(item)) == category)
                    group->Add(item);
            // Counts the features that landed in a section, so the feature area is hidden when all
            // sections are empty.
            shown += group->Count();
            AddSection(group, page++, category);
        }
        if (IsLive(featureArea))
            featureArea->SetActive(shown > 0);
        OnListBuilt();
    }

    void DevelopmentStagePanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // An argument of another type leaves stageRequest null, and the areas then come from
        // stageAreas.
        stageRequest = mrt::As<ChoicesArgs>(argument);
        ResolveParts();
        TickListPanel::OnShown(argument);
        // A new list drops the areas of the previous showing and leaves the request's own list
        // unchanged when areas are added. Stage groups count from 0 while stages count from 1, so
        // stage 2 falls back to group 1.
        focusItems = mrt::New<CreationState::AreaList>();
        if (const auto items = stageRequest ? mrt::As<CreationState::AreaList>(stageRequest->Choices) : nullptr)
            for (const mrt::Ref<ConfigurationItem>& item : *items)
                focusItems->Add(item);
        // A stage notification a save brought back carries no areas (they
        // are not saved with it): they are the stage's own, as when it came.
        if (focusItems->Count() == 0 && creation && stageAreas)
            if (const auto areas = stageAreas->GetStageGroup(creation->CurrentStage() - 1))
                for (const mrt::Ref<ConfigurationItem>& item : *areas)
                    focusItems->Add(item);
        GameProject* project = Project();
        const bool larger = project && project->HasLargerSize();
        for (const mrt::Ref<VE::GameObject>& area : {staffArea, staffArea2})
            if (IsLive(area))
                area->SetActive(larger);
        // A game of the smallest size puts nobody on its areas.
        if (project && !larger && project->details && project->details->AreaAssignments)
            project->details->AreaAssignments->Clear();
        // Without a creation the stage is 0, which GetStageDefaults logs and answers with null;
        // the sliders then keep their values.
        const int32_t stage = creation ? creation->CurrentStage() : 0;
        std::vector<double>* defaults = GetStageDefaults(stage);
        if (defaults)
        {
            defaults->resize(3, 0.0);
            SetSliderPercentages(*defaults);
        }
        SetText(stageTitle, StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kTitleKey)), {mrt::FormatArg(stage)}));
        // The bar shows over the stage at its full size: the stage asks for
        // no payment before its continue.
        PriceLine::DockStatusBar(appRoot, false);
        // The row must be built before ShowAssignments, which copies its faces onto the areas.
        // Building also empties the area slots, so the reverse order would remove the assignments
        // just shown.
        BuildStaffWidgets();
        ShowAssignments();
        // The sliders name the stage's areas and show its values again; a
        // stage without defaults leaves them as they are.
        if (defaults && IsLive(focusSliders))
            focusSliders->Setup(focusItems);
        // These come last because they read the areas, slider values and placed faces set up
        // above.
        UpdateCost();
        UpdateShares();
    }

    void DevelopmentStagePanel::OnElementAwake()
    {
        TickListPanel::OnElementAwake();
        // The template serves as a pattern for copies and stays hidden itself; BuildStaffWidgets
        // activates each copy it uses.
        if (IsLive(staffTemplate))
            staffTemplate->SetActive(false);
        if (!sliderColours)
            sliderColours = mrt::New<mrt::List<VE::Color>>();
        // Pads a short colour list with white so that indexes 0 to 2 exist for the loop below.
        // Colours beyond the third are not used.
        while (sliderColours->Count() < 3)
            sliderColours->Add(VE::Color(1.0f, 1.0f, 1.0f, 1.0f));
        if (IsLive(focusSliders))
            for (int32_t i = 0; i < 3 && i < focusSliders->sliders->Count(); ++i)
                if (IsLive((*focusSliders->sliders)[i]))
                    (*focusSliders->sliders)[i]->SetColour((*sliderColours)[i]);
    }

    // Destroys the row's faces and those placed on areas, then forgets them. It is the first step
    // of a rebuild, so old and new faces do not mix.
    void DevelopmentStagePanel::ClearStaffWidgets()
    {
        if (IsLive(staffContainer))
            for (int32_t i = staffContainer->get_childCount() - 1; i >= 0; --i)
            {
                // Counting down keeps the remaining indexes valid whenever a child leaves. The
                // template may sit in the same container and has to survive, since the next build
                // copies it.
                const mrt::Ref<VE::GameObject> child = staffContainer->GetChild(i)->get_gameObject();
                if (child != staffTemplate)
                    VE::Object::Destroy(child);
            }
        for (const mrt::Ref<StaffSlot>& slot : *focusSlots)
            if (IsLive(slot))
            {
                if (IsLive(slot->face))
                    VE::Object::Destroy(slot->face->get_gameObject());
                // Cleared explicitly so the slot reads as empty at once, without depending on when
                // the destruction takes effect.
                slot->face = nullptr;
            }
        staffWidgets.clear();
    }

    // Creates one draggable face per staff member and indexes it by member id for StaffWidget.
    // Members without an id are left out, as they could not be found again.
    void DevelopmentStagePanel::BuildStaffWidgets()
    {
        ClearStaffWidgets();
        GameProject* project = Project();
        if (project && !project->HasLargerSize() && project->details && project->details->AreaAssignments)
            project->details->AreaAssignments->Clear();
        Company* company = RunningCompany();
        if (!company || !company->staff || !IsLive(staffTemplate) || !IsLive(staffContainer))
            return;
        for (const mrt::Ref<Character>& member : *company->staff)
        {
            if (!member || !member->id)
                continue;
            const auto copy = mrt::As<VE::GameObject>(VE::Object::Instantiate(mrt::Ref<VE::Object>(staffTemplate), mrt::Ref<VE::Object>(staffContainer), false));
            // The copy is still inactive like its template, so the search has to include inactive
            // children.
            const mrt::Ref<DraggableFace> face = copy ? copy->GetComponentInChildren<DraggableFace>(true) : nullptr;
            if (!face)
                continue;
            copy->SetActive(true);
            copy->get_transform()->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
            face->director = session;
            // The panel's rectangle is the area the face is dragged in.
            face->panelAnchor = get_transform();
            face->set_CharacterId(member->id);
            // The member's place in the row is the face's home: a copy dragged
            // back there goes, one dropped on an area stays.
            if (const mrt::Ref<StaffSlot> source = copy->GetComponent<StaffSlot>(); IsLive(source))
            {
                source->face = face;
                source->SetOccupied(true);
                face->slot = source;
                face->homeSlot = source;
            }
            staffWidgets[std::u16string(member->id->View())] = face;
        }
    }

    // Finds the face that stands for a member in the row, which is where the workload bar is
    // shown. An unknown id or a destroyed face gives null.
    mrt::Ref<DraggableFace> DevelopmentStagePanel::StaffWidget(const std::u16string& id) const
    {
        const auto widget = staffWidgets.find(id);
        if (widget == staffWidgets.end() || !IsLive(widget->second))
            return nullptr;
        // The face first put in the row may be on an area by now; its place
        // in the row holds the copy it left there.
        const mrt::Ref<StaffSlot>& source = widget->second->homeSlot;
        if (IsLive(source) && source->KeepsOriginal() && IsLive(source->CurrentCard()))
            return source->CurrentCard();
        return widget->second;
    }

    // Puts the project's stored assignments back on the areas. Extra areas or slots are ignored,
    // so the two lists may differ in length.
    void DevelopmentStagePanel::ShowAssignments()
    {
        GameProject* project = Project();
        Company* company = RunningCompany();
        if (!project || !company || !project->details || !project->details->AreaAssignments)
            return;
        for (int32_t i = 0; i < focusItems->Count() && i < focusSlots->Count(); ++i)
        {
            const mrt::Ref<ConfigurationItem>& item = (*focusItems)[i];
            mrt::Ref<mrt::String> memberId;
            // An assignment whose member has left the company is skipped. The area stays empty,
            // and for a larger project ShakeUnstaffedAreas then reports it.
            if (!item || !item->id || !project->details->AreaAssignments->TryGetValue(item->id, memberId) || !company->FindCharacterById(memberId))
                continue;
            const mrt::Ref<DraggableFace> widget = StaffWidget(std::u16string(memberId->View()));
            const mrt::Ref<StaffSlot>& slot = (*focusSlots)[i];
            if (!widget || !IsLive(slot))
                continue;
            // A copy is placed instead of the row's own face, so the member stays available in the
            // row and can appear on several areas.
            const auto copy = mrt::As<VE::GameObject>(VE::Object::Instantiate(mrt::Ref<VE::Object>(widget->get_gameObject())));
            if (const mrt::Ref<DraggableFace> face = copy ? copy->GetComponent<DraggableFace>() : nullptr)
            {
                // The copy gets its links and id before Place, so the slot receives a complete
                // face. It shares the row face's home slot, which ties it to the same place in the
                // row.
                face->director = session;
                face->panelAnchor = widget->panelAnchor;
                face->homeSlot = widget->homeSlot;
                face->set_CharacterId(memberId);
                slot->Place(face, false);
            }
        }
    }

    void DevelopmentStagePanel::OnGUI()
    {
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        // The button call returns true on a click. The rebuild also takes the faces off the areas,
        // because BuildStaffWidgets clears the slots first.
        if (VE::GUILayout::Button(mrt::Str(kRebuildStaffLabel)))
            BuildStaffWidgets();
    }

    void DevelopmentStagePanel::OnHidden() { TickListPanel::OnHidden(); }

    void DevelopmentStagePanel::OnBackRequested()
    {
        // The stage is answered only by its continue: left open, its
        // notification stays held by this screen, so the project would stand
        // still with nothing asking for the stage again. The back key keeps
        // the sliders as the stage's defaults and points at the areas that
        // still need a member, as the refused continue does.
        StoreStageDefaults();
        // No id list is needed and the result is ignored, since the panel stays open either way.
        ShakeUnstaffedAreas(nullptr);
    }

    void DevelopmentStagePanel::OnLanguageChanged()
    {
        TickListPanel::OnLanguageChanged();
        if (IsLive(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
    }

    // Pairs members with the names they are registered under; a renamed member must keep its
    // string if existing data refers to it.
    void DevelopmentStagePanel::Bind(mrt::ClassBuilder<DevelopmentStagePanel>& c)
    {
        c.Field("featureSource", &DevelopmentStagePanel::featureSource);
        c.Field("session", &DevelopmentStagePanel::session);
        c.Field("creation", &DevelopmentStagePanel::creation);
        c.Field("autoSave", &DevelopmentStagePanel::autoSave);
        c.Field("stageAreas", &DevelopmentStagePanel::stageAreas);
        c.Field("focusSliders", &DevelopmentStagePanel::focusSliders);
        c.Field("sliderColours", &DevelopmentStagePanel::sliderColours);
        c.Field("focusSlots", &DevelopmentStagePanel::focusSlots);
        c.Field("stageTitle", &DevelopmentStagePanel::stageTitle);
        c.Field("staffArea", &DevelopmentStagePanel::staffArea);
        c.Field("staffArea2", &DevelopmentStagePanel::staffArea2);
        c.Field("featureArea", &DevelopmentStagePanel::featureArea);
        c.Field("staffContainer", &DevelopmentStagePanel::staffContainer);
        c.Field("staffTemplate", &DevelopmentStagePanel::staffTemplate);
        c.Method("OnGUI", &DevelopmentStagePanel::OnGUI);
    }

    // Expects the panel on its own game object and redraws the bars from the current sliders and
    // slots, without storing workloads. A hidden panel is skipped, and the flag passed in has no
    // influence.
    void DevelopmentStageStaffHost::RefreshAssignment(bool)
    {
        const mrt::Ref<DevelopmentStagePanel> panel = get_gameObject()->GetComponent<DevelopmentStagePanel>();
        if (IsLive(panel) && panel->get_gameObject()->get_activeInHierarchy())
            panel->UpdateWorkloads(nullptr, false);
    }

    void DevelopmentStageStaffHost::Bind(mrt::ClassBuilder<DevelopmentStageStaffHost>&) {}
}
