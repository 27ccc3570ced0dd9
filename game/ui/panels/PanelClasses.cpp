#include "game/ui/panels/PanelClasses.h"

#include "game/ui/panels/ActivityBookingPanel.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/ui/panels/DesignBudgetPanel.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/panels/JobOfferPanel.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/ProjectBoostPanel.h"

namespace Game
{
    // Bases first: a class registers after its parent.
    void RegisterPanelClasses(mrt::Assembly& assembly)
    {
        RegisterPanelBaseClasses(assembly);
        RegisterNotificationDialogBaseClasses(assembly);
        assembly.Register<ActivityOption>("Game", "ActivityOption");
        assembly.Register<ActivityBookingPanel>("Game", "ActivityBookingPanel");
        assembly.Register<HireCandidatePanel>("Game", "HireCandidatePanel");
        assembly.Register<JobOfferPanel>("Game", "JobOfferPanel");
        assembly.Register<PresetPickerPanel>("Game", "PresetPickerPanel");
        assembly.Register<ProjectBoostPanel>("Game", "ProjectBoostPanel");
    }

    // After the sectioned panel they build on.
    void RegisterSelectionPanelClasses(mrt::Assembly& assembly)
    {
        RegisterListItemClass<TickEntryView>(assembly, "Game", "TickEntryView");
        RegisterItemListBuilder<TickEntryView, ResearchItem>(assembly);
        assembly.Register<SectionedListPanel<TickEntryView, ResearchItem>>("Game", "SectionedListPanel`2");
        assembly.Register<TickListPanel>("Game", "TickListPanel");
        assembly.Register<FeatureBuildPanel>("Game", "FeatureBuildPanel");
        assembly.Register<DesignBudgetPanel>("Game", "DesignBudgetPanel");
        assembly.Register<DevelopmentStagePanel>("Game", "DevelopmentStagePanel");
    }
}
