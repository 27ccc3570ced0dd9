/*
 * Lets the player tick research records and turns the ticked ones into an engine build. The shared
 * base turns entry events into add and remove calls, which the concrete panel uses to keep its own
 * selection. In the engine panel each change of the selection refreshes the price and the confirm
 * button, and confirming checks the cash again before the research desk gets the name and a copy
 * of the selection. Closing the panel, by build or by back key, runs the base's clean-up of
 * notification, pause and request.
 */
#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/panels/FeatureBuildPanel.h"

#include "game/flow/DirectorState.h"
#include "game/flow/ResearchDesk.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/panels/PriceLine.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
    }

    void TickEntryView::OnBind(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::Object>&)
    {
        // Its own group: ticking one leaves the others as they are.
        set_GroupKey(item && item->Id ? item->Id : mrt::String::Empty());
        // Named by its record, so that a screen check finds it.
        if (item && item->Id)
            get_gameObject()->set_name(item->Id);
        // An entry without a live label or a record keeps the text it had.
        if (IsLive(label) && item)
            VE::TextMesh::RtlTextSetter::SetCanvasText(label, StaticHelpers::LocaGet(item->get_Name()));
    }

    void TickEntryView::OnSelectionChanged(bool selected)
    {
        if (IsLive(tickMark))
            tickMark->SetActive(selected);
    }

    // ---- the ticking sections ----

    void TickListPanel::OnEntrySelected(const mrt::Ref<TickEntryView>& view)
    {
        // The entry only reports the tick; what it means for price and selection is up to the
        // derived panel.
        if (view && view->get_Data())
            OnItemAdded(view->get_Data());
    }

    void TickListPanel::OnEntryDeselected(const mrt::Ref<TickEntryView>& view)
    {
        if (view && view->get_Data())
            OnItemRemoved(view->get_Data());
    }

    void TickListPanel::OnElementAwake()
    {
        // The base goes first: the builder is used right after it without a check.
        SectionedListPanel::OnElementAwake();
        // With selection kept per group and each entry's id as its group key, several entries can
        // be ticked at once.
        builder->set_SelectPerGroup(true);
        // Taken at awake, before the panel shows a price, and handed to the price line at each
        // refresh as the text's normal colour.
        if (IsLive(costText))
            normalCostColour = costText->get_Color();
        // The button's handler holds the panel weakly, so the binding does not keep a closed panel
        // alive.
        const mrt::WeakRef<TickListPanel> self(mrt::RefTo(this));
        if (IsLive(confirmButton))
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<TickListPanel> panel = self.Lock())
                    panel->OnConfirmClicked();
            }));
    }

    void TickListPanel::OnHidden()
    {
        SectionedListPanel::OnHidden();
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        // Without a running game or a company there is no queue to clear, and the steps below
        // still run.
        if (const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr; company && notification)
            company->get_NotificationQueue()->Remove(notification);
        if (runningGame)
            runningGame->ResumeGame(NotificationDialogBase::kDialogPause);
        // Runs last, so the callback finds the notification gone and the resume already asked for.
        if (request && request->OnDone)
            request->OnDone();
    }

    void TickListPanel::OnBackRequested() { GoToState(mrt::Str(UiStates::kInGame)); }

    void TickListPanel::Update()
    {
        SectionedListPanel::Update();
        // A press counts only while no modal is open, so a question above the panel keeps the key
        // for itself. Without an app root the key does nothing.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            OnBackKey();
    }

    void TickListPanel::Bind(mrt::ClassBuilder<TickListPanel>& c)
    {
        c.Field("confirmButton", &TickListPanel::confirmButton);
        c.Field("costText", &TickListPanel::costText);
        // The entries' prefab the scene names (the generic base has no binding of its own).
        c.Field("entryPrefab", &TickListPanel::entryPrefab);
    }

    // ---- the engine build ----

    FeatureBuildPanel::FeatureBuildPanel() : selection(mrt::New<Items>()) {}
    FeatureBuildPanel::~FeatureBuildPanel() = default;

    int32_t FeatureBuildPanel::CategoryOf(const ResearchItem* item) const
    {
        if (!item)
            return static_cast<int32_t>(ResearchCategory::None);
        // The kind is tested before the category table, so a design tool lands under game design
        // even if the table would place it elsewhere. A null item, or a missing table, gives None.
        if (item->Kind && item->Kind->View() == std::u16string_view(kDesignKind))
            return static_cast<int32_t>(ResearchCategory::GameDesign);
        return categoryTitles ? static_cast<int32_t>(categoryTitles->GetCategoryOfItem(mrt::RefTo(const_cast<ResearchItem*>(item)))) : static_cast<int32_t>(ResearchCategory::None);
    }

    mrt::Ref<FeatureBuildPanel::Items> FeatureBuildPanel::ItemsOfCategory(int32_t category)
    {
        auto items = mrt::New<Items>();
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // Gives an empty list, not null, so callers can pass the result on without a check.
        if (!featureSource || !company)
            return items;
        const mrt::Ref<Items> available = featureSource->GetDevelopmentItems(company.Get());
        // A record whose category is not in kCategoryOrder matches no page and is not offered by
        // this panel.
        for (const mrt::Ref<ResearchItem>& item : *available)
            if (item && CategoryOf(item.Get()) == category)
                items->Add(item);
        return items;
    }

    // Sums the level values of the ticked records: 20000 and 35000 give 55000, and an empty
    // selection gives 0.
    double FeatureBuildPanel::TotalCost() const
    {
        double total = 0;
        for (const mrt::Ref<ResearchItem>& item : *selection)
            if (item)
                total += item->get_LevelValue();
        return total;
    }

    mrt::Ref<mrt::String> FeatureBuildPanel::DefaultName() const
    {
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        const int32_t built = company && company->researchBundles ? company->researchBundles->Count() : 0;
        // Numbers the engine after those the company has: with two bundles the pattern gets 3,
        // with none or no company it gets 1.
        return StaticHelpers::FormatArgs(StaticHelpers::LocaGetWithNote(mrt::Str(kNameKey), mrt::Str(kNameNote)), {mrt::FormatArg(built + 1)});
    }

    bool FeatureBuildPanel::CanBuild() const
    {
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // A price equal to the cash is accepted: at a total of 55000, cash of 55000 passes and
        // 54999 does not. An empty selection is refused although it costs nothing.
        return company && selection->Count() > 0 && TotalCost() <= company->cash;
    }

    // Reads the selection and the cash afresh, so callers change the selection first and call this
    // afterwards.
    void FeatureBuildPanel::UpdateCostAndConfirm()
    {
        PriceLine::Show(appRoot, costText, mrt::Str(kCostKey), normalCostColour, TotalCost(), runningGame ? runningGame->GetCompany().Get() : nullptr);
        if (IsLive(confirmButton))
            confirmButton->SetInteractable(CanBuild());
    }

    void FeatureBuildPanel::OnItemAdded(const mrt::Ref<ResearchItem>& item)
    {
        // A record reported twice is kept once; otherwise its price would be counted twice.
        if (!item || selection->Contains(item))
            return;
        selection->Add(item);
        UpdateCostAndConfirm();
    }

    void FeatureBuildPanel::OnItemRemoved(const mrt::Ref<ResearchItem>& item)
    {
        selection->Remove(item);
        UpdateCostAndConfirm();
    }

    void FeatureBuildPanel::OnConfirmClicked()
    {
        // A refused tap shakes the button and leaves the ticks and the name as they are.
        if (!CanBuild())
        {
            if (IsLive(confirmButton))
                confirmButton->Shake();
            return;
        }
        const mrt::WeakRef<FeatureBuildPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<FeatureBuildPanel> panel = self.Lock())
                panel->StartBuild();
        }));
    }

    void FeatureBuildPanel::StartBuild()
    {
        // The ids replace the earlier list as a whole, and they are kept even when the check below
        // refuses the build.
        if (pending)
        {
            auto ids = mrt::New<PendingChoices::Ids>();
            for (const mrt::Ref<ResearchItem>& item : *selection)
                ids->Add(item->Id);
            pending->featureIds = ids;
        }
        // The cash may have changed since the tap.
        if (!CanBuild())
            return;
        // The desk gets a list of its own, so later ticks in this panel cannot change the parts of
        // a started build.
        auto chosen = mrt::New<Items>();
        for (const mrt::Ref<ResearchItem>& item : *selection)
            chosen->Add(item);
        const mrt::Ref<mrt::String> typed = IsLive(nameInput) ? nameInput->GetText() : nullptr;
        // An empty or missing name field falls back to the numbered default.
        if (researchDesk)
            researchDesk->StartEngineDevelopment(mrt::String::IsNullOrEmpty(typed) ? DefaultName() : typed, chosen);
        GoToState(mrt::Str(UiStates::kInGame));
    }

    void FeatureBuildPanel::BuildSections()
    {
        // The page number advances for a category without records too, so a page's number is its
        // position in kCategoryOrder: category 10 is page 2 whether or not it has entries.
        int32_t page = 0;
        for (const int32_t category : kCategoryOrder)
            AddSection(ItemsOfCategory(category), page++, category);
        OnListBuilt();
    }

    void FeatureBuildPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        TickListPanel::OnShown(argument);
        // Paired with the call in OnHidden that passes false; a new way of closing the panel has
        // to reach that call as well.
        PriceLine::DockStatusBar(appRoot, true);
        // Each opening puts the default name in the field, replacing what was typed before.
        if (IsLive(nameInput))
            nameInput->SetText(DefaultName());
        // No tick has been reported yet at this point, so the price and the button's state are set
        // here once.
        UpdateCostAndConfirm();
    }

    void FeatureBuildPanel::OnHidden()
    {
        TickListPanel::OnHidden();
        PriceLine::DockStatusBar(appRoot, false);
    }

    void FeatureBuildPanel::OnLanguageChanged()
    {
        TickListPanel::OnLanguageChanged();
        if (IsLive(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
    }

    // Only these three fields are registered here; the confirm button, cost text and entry prefab
    // are registered by TickListPanel, and the selection not at all.
    void FeatureBuildPanel::Bind(mrt::ClassBuilder<FeatureBuildPanel>& c)
    {
        c.Field("featureSource", &FeatureBuildPanel::featureSource);
        c.Field("pending", &FeatureBuildPanel::pending);
        c.Field("nameInput", &FeatureBuildPanel::nameInput);
    }
}
