/*
 * Registers the panels, dialogs, rows and list builders with the runtime in two passes. Order is
 * the contract: a line may rely on the classes registered above it, so a new class goes below its
 * parent and the selection panels wait for their own pass, once the list classes they build on are
 * there.
 */
#include "game/ui/panels/PanelClasses.h"

#include "game/flow/DirectorState.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/ui/panels/ActivityBookingPanel.h"
#include "game/ui/panels/DesignBudgetPanel.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/ui/panels/JobOfferPanel.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/ProjectBoostPanel.h"
#include "game/ui/panels/ReleaseAwards.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/panels/ResearchPanelBase.h"
#include "game/ui/panels/StaffListPanel.h"
#include "game/ui/panels/StaffResearchPanel.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"
#include "game/ui/panels/YearlyEventResultPanel.h"

namespace Game
{
    // Bases first: a class registers after its parent.
    void RegisterPanelClasses(mrt::Assembly& assembly)
    {
        RegisterPanelBaseClasses(assembly);
        RegisterNotificationDialogBaseClasses(assembly);
        RegisterFinalScorePanelClasses(assembly);
        RegisterGameEndDialogClasses(assembly);
        RegisterStaffListPanelClasses(assembly);
        RegisterYearlyEventBookingPanelClasses(assembly);
        RegisterYearlyEventResultPanelClasses(assembly);
        assembly.Register<ActivityOption>("Game", "ActivityOption");
        assembly.Register<ActivityBookingPanel>("Game", "ActivityBookingPanel");
        // Brings in more than the row: its closed SelectableListItem and PickRow bases, unless
        // already registered for that data type, and the list builder that fills it. The panel
        // using the row follows.
        RegisterPickRowClass<CandidateRow>(assembly, "CandidateRow");
        assembly.Register<HireCandidatePanel>("Game", "HireCandidatePanel");
        // This row does not go through RegisterPickRowClass, so its list builder is registered by
        // hand.
        RegisterItemListBuilder<OfferEntryView, Offer>(assembly);
        assembly.Register<JobOfferPanel>("Game", "JobOfferPanel");
        RegisterPickRowClass<PresetRow>(assembly, "PresetRow");
        assembly.Register<PresetPickerPanel>("Game", "PresetPickerPanel");
        RegisterPickRowClass<BoostOfferRow>(assembly, "BoostOfferRow");
        assembly.Register<ProjectBoostPanel>("Game", "ProjectBoostPanel");
        RegisterReleaseAwardClasses(assembly);
    }

    // After the sectioned list, the list views and the sectioned panel they build on.
    void RegisterSelectionPanelClasses(mrt::Assembly& assembly)
    {
        RegisterResearchPanelBaseClasses(assembly);
        RegisterStaffResearchPanelClasses(assembly);
        RegisterResearchChoicePanelClasses(assembly);
        {
            // The builder is kept to bind the two fields under the names that reflection finds
            // them by.
            auto tick = RegisterListItemClass<TickEntryView>(assembly, "Game", "TickEntryView");
            tick.Field("label", &TickEntryView::label);
            tick.Field("tickMark", &TickEntryView::tickMark);
        }
        RegisterItemListBuilder<TickEntryView, ResearchItem>(assembly);
        // Registers the template for this one pair of types; another row or data type needs a line
        // of its own. The `2 in the name is the count of type parameters, in the .NET manner. It
        // has to stay above the panels that derive from it.
        assembly.Register<SectionedListPanel<TickEntryView, ResearchItem>>("Game", "SectionedListPanel`2");
        assembly.Register<TickListPanel>("Game", "TickListPanel");
        assembly.Register<FeatureBuildPanel>("Game", "FeatureBuildPanel");
        assembly.Register<DesignBudgetPanel>("Game", "DesignBudgetPanel");
        assembly.Register<DevelopmentStagePanel>("Game", "DevelopmentStagePanel");
        assembly.Register<DevelopmentStageStaffHost>("Game", "DevelopmentStageStaffHost");
    }
}
