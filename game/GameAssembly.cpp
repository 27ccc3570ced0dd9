/*
 * Gathers what the separate areas of the game contribute: their classes, registered into one
 * assembly that the caller passes in, and their text keys, collected into one list. Neither
 * function holds definitions of its own; each passes the same object from area to area in a fixed
 * sequence. The two are independent of each other and keep no state between calls. A new area has
 * to be added here by hand, once for its classes and, if it has texts, once for its keys.
 */
#include "game/GameAssembly.h"

#include "game/foundation/core/FoundationCore.h"
#include "game/model/ModelClasses.h"
#include "game/model/data/ModelDataClasses.h"
#include "game/flow/FlowClasses.h"
#include "game/flow/SalesDisplayForwarder.h"
#include "game/rules/TutorialController.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/foundation/office/FoundationOffice.h"
#include "game/model/staff/FigureFactory.h"
#include "game/plugin-helpers/PluginHelperClasses.h"
#include "game/ui/headless/HeadlessOffice.h"
#include "game/ui/office/MarkerWidget.h"
#include "game/ui/office/OfficeView.h"
#include "game/foundation/ui/FoundationUi.h"
#include "game/events/EventDefinitions.h"
#include "game/services/Installers.h"
#include "game/services/PlatformServiceClasses.h"
#include "game/services/ServiceDefaults.h"
#include "game/ui/GameUiController.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/charts/ChartClasses.h"
#include "game/ui/lists/ListClasses.h"
#include "game/ui/pages/PageClasses.h"
#include "game/ui/panels/PanelClasses.h"
#include "game/ui/panels/SetupPanelClasses.h"
#include "game/ui/widgets/AssetBindingRegistry.h"
#include "game/ui/widgets/DraggableFace.h"
#include "game/ui/widgets/ProgressFillWidget.h"
#include "game/ui/widgets/ResearchItemButton.h"
#include "game/ui/widgets/SectionedListPanel.h"
#include "game/ui/widgets/ViewSwitcher.h"
#include "game/ui/widgets/WidgetClasses.h"

namespace Game
{
    // One line per area; each area keeps its own list of classes.
    void RegisterGameClasses(mrt::Assembly& assembly)
    {
        PluginHelpers::RegisterPluginHelperClasses(assembly);
        RegisterFoundationCoreClasses(assembly);
        RegisterModelClasses(assembly);
        RegisterModelDataClasses(assembly);
        RegisterGameFlowClasses(assembly);
        RegisterInstallerClasses(assembly);
        RegisterServiceDefaultsClasses(assembly);
        RegisterPlatformServiceClasses(assembly);
        // Must stay ahead of the forwarder registration that follows; the other rules class set,
        // the data snapshot, is registered separately further down.
        RegisterGameRulesClasses(assembly);
        // After the rules, whose sales display it forwards.
        RegisterSalesDisplayForwarderClasses(assembly);
        RegisterGameUiControllerClasses(assembly);
        RegisterFoundationOfficeClasses(assembly);
        RegisterStaffFigureClasses(assembly);
        // Registered unconditionally, as are the office scene classes at the end: no choice
        // between the two is made here.
        RegisterHeadlessOfficeClasses(assembly);
        RegisterFoundationUiClasses(assembly);
        RegisterGameDataSnapshotClasses(assembly);
        RegisterEventDefinitionsClasses(assembly);
        RegisterViewSwitcherClasses(assembly);
        RegisterProgressFillWidgetClasses(assembly);
        RegisterDraggableFaceClasses(assembly);
        RegisterAssetBindingRegistryClasses(assembly);
        RegisterResearchItemButtonClasses(assembly);
        RegisterPanelClasses(assembly);
        RegisterSectionedListPanelClasses(assembly);
        RegisterWidgetClasses(assembly);
        RegisterListClasses(assembly);
        RegisterPageClasses(assembly);
        RegisterChartClasses(assembly);
        RegisterSelectionPanelClasses(assembly);
        // The office's floating markers come before the screen, whose
        // development display answers their overlay.
        RegisterMarkerClasses(assembly);
        // Keep this below the marker registration when regrouping the panel and page lines.
        RegisterScreenServicesClasses(assembly);
        RegisterSetupPanelClasses(assembly);
        RegisterOfficeSceneClasses(assembly);
    }

    TextKeyList AllTextKeys()
    {
        // Each call builds a fresh list and returns it by value, so a caller may change its copy
        // without affecting later calls. The areas here are broader than in the registration
        // above: one call stands for the whole user interface, so a new widget class set needs a
        // line there but not necessarily one here.
        TextKeyList list;
        AddFoundationTextKeys(list);
        AddModelTextKeys(list);
        AddFlowTextKeys(list);
        AddRulesTextKeys(list);
        AddUiTextKeys(list);
        AddServicesTextKeys(list);
        AddEventsTextKeys(list);
        return list;
    }
}
