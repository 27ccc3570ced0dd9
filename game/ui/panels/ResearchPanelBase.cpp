/*
 * Runs a research panel around its confirm button. A click goes through the button lock to
 * ApplyAndClose, which starts what is selected and then takes the same way out as a plain close:
 * the selection is cleared and OnBackRequested is called. While the panel is shown the company's
 * status display is docked, and hiding the panel undocks it.
 */
#include "game/ui/panels/ResearchPanelBase.h"

#include "game/flow/DirectorState.h"
#include "game/flow/PanelServices.h"
#include "game/flow/AppRoot.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/ui/lists/RunningGame.h"
#include "managed/engine/Graphics/Sprite.h"

namespace Game
{
    void ResearchPanelBase::OnElementAwake()
    {
        ResearchSelectionPanel::OnElementAwake();
        // Held weakly, so that the button's handler does not keep alive the panel that holds the
        // button.
        mrt::WeakRef<ResearchPanelBase> self{mrt::Ref<ResearchPanelBase>(this)};
        if (confirmButton)
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<ResearchPanelBase> panel = self.Lock())
                    panel->OnConfirmClicked();
            }));
    }

    void ResearchPanelBase::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        ResearchSelectionPanel::OnShown(argument);
        if (appRoot && appRoot->Panels)
            if (const mrt::Ref<ICompanyStatusDisplay> status = appRoot->Panels->GetPanel<ICompanyStatusDisplay>())
                status->SetDocked(true);
    }

    void ResearchPanelBase::OnHidden()
    {
        ResearchSelectionPanel::OnHidden();
        if (appRoot && appRoot->Panels)
            if (const mrt::Ref<ICompanyStatusDisplay> status = appRoot->Panels->GetPanel<ICompanyStatusDisplay>())
                status->SetDocked(false);
    }

    void ResearchPanelBase::OnConfirmClicked()
    {
        mrt::WeakRef<ResearchPanelBase> self{mrt::Ref<ResearchPanelBase>(this)};
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<ResearchPanelBase> panel = self.Lock())
                panel->ApplyAndClose();
        }));
    }

    void ResearchPanelBase::ApplyAndClose()
    {
        // StartSelected must come first, as RequestClose clears the selection it works from.
        StartSelected();
        RequestClose();
    }

    void ResearchPanelBase::RequestClose()
    {
        // Both are cleared before OnBackRequested, so whatever that call sets off already finds
        // nothing selected.
        EntryBuilder().ClearSelection();
        selectedData = nullptr;
        OnBackRequested();
    }

    void ResearchPanelBase::OnLanguageChanged()
    {
        ResearchSelectionPanel::OnLanguageChanged();
        // The caption's key comes from the derived panel's ConfirmKey, so each panel keeps its own
        // confirm text.
        if (confirmButton)
            confirmButton->SetText(StaticHelpers::LocaGetWithNote(mrt::Str(ConfirmKey()), mrt::Str(StaticHelpers::kDefaultNote)));
    }

    void ResearchPanelBase::Bind(mrt::ClassBuilder<ResearchPanelBase>& c)
    {
        c.Field("confirmButton", &ResearchPanelBase::confirmButton);
        // The entries' prefab the scene names (the generic base has no binding
        // of its own): without it no section of either research panel fills.
        c.Field("entryPrefab", &ResearchPanelBase::entryPrefab);
        c.Method("OnConfirmClicked", &ResearchPanelBase::OnConfirmClicked);
    }

    void RegisterResearchPanelBaseClasses(mrt::Assembly& assembly)
    {
        // The list builder is registered for the same row and item types that
        // ResearchSelectionPanel is made of.
        RegisterItemListBuilder<ResearchRowBase, ResearchItem>(assembly);
        assembly.Register<ResearchSelectionPanel>("Game", "ResearchSelectionPanel");
        assembly.Register<ResearchPanelBase>("Game", "ResearchPanelBase").Abstract();
    }
}
