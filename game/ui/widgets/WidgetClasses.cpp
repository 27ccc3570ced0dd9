/*
 * Gathers the registration functions of the widget headers into one call that fills the assembly
 * it is given. Each function called here knows its own classes, so this code names functions and
 * no widget class. Control runs straight down the list, with no condition and no result to check,
 * and the assembly is the one thing the calls share.
 */
#include "game/ui/widgets/WidgetClasses.h"

#include "game/ui/widgets/AnimatedText.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "game/ui/widgets/BlurController.h"
#include "game/ui/widgets/BoostCalculator.h"
#include "game/ui/widgets/BoothView.h"
#include "game/ui/widgets/CashLogRow.h"
#include "game/ui/widgets/HeadlineStripView.h"
#include "game/ui/widgets/CharacterTagView.h"
#include "game/ui/widgets/EndEventScheduler.h"
#include "game/ui/widgets/EventResultWidgets.h"
#include "game/ui/widgets/DesignEditor.h"
#include "game/ui/widgets/DisplayRecords.h"
#include "game/ui/widgets/FadeGroup.h"
#include "game/ui/widgets/FocusSliders.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "game/ui/widgets/HintEntry.h"
#include "game/ui/widgets/HudCounter.h"
#include "game/ui/widgets/InfoPopups.h"
#include "game/ui/widgets/IconWidget.h"
#include "game/ui/widgets/NotificationIcon.h"
#include "game/ui/widgets/LinkText.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/PresetCatalog.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/ReviewWidgets.h"
#include "game/ui/widgets/RollingNumber.h"
#include "game/ui/widgets/ReleaseWidgets.h"
#include "game/ui/widgets/ReleasedGameDetailView.h"
#include "game/ui/widgets/SceneGroupLoader.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "game/ui/widgets/StaffCard.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "game/ui/widgets/StartServices.h"
#include "game/ui/widgets/TextWidgets.h"
#include "game/ui/widgets/TypewriterText.h"
#include "game/ui/widgets/WidgetCheckStage.h"
#include "game/ui/widgets/WidgetRecords.h"

namespace Game
{
    // A class added to an area that already has a registration function belongs in that function
    // and needs no change here. A new function needs both its header among the includes and a line
    // in this list, or its classes do not reach the assembly through this call. Keep one line for
    // each function, so that nothing is registered twice.
    void RegisterWidgetClasses(mrt::Assembly& assembly)
    {
        RegisterAnimatedTextClasses(assembly);
        RegisterAtlasUnloaderClasses(assembly);
        RegisterBlurControllerClasses(assembly);
        RegisterBoostCalculatorClasses(assembly);
        RegisterBoothViewClasses(assembly);
        RegisterCashLogRowClasses(assembly);
        RegisterHeadlineStripViewClasses(assembly);
        RegisterCharacterTagViewClasses(assembly);
        RegisterEndEventSchedulerClasses(assembly);
        RegisterEventResultWidgetClasses(assembly);
        RegisterDesignEditorClasses(assembly);
        RegisterDisplayRecordClasses(assembly);
        RegisterFadeGroupClasses(assembly);
        RegisterFocusSliderClasses(assembly);
        RegisterGameAssetLookupClasses(assembly);
        RegisterHintEntryClasses(assembly);
        RegisterHudCounterClasses(assembly);
        RegisterInfoPopupClasses(assembly);
        RegisterIconWidgetClasses(assembly);
        RegisterNotificationIconClasses(assembly);
        RegisterLinkTextClasses(assembly);
        RegisterPanelHeaderClasses(assembly);
        RegisterPresetCatalogClasses(assembly);
        RegisterPriceTagClasses(assembly);
        RegisterReleaseWidgetClasses(assembly);
        RegisterReleasedGameDetailViewClasses(assembly);
        RegisterSceneGroupLoaderClasses(assembly);
        // No header above carries this function's name, unlike most of its neighbours, so look for
        // it by the function name.
        RegisterListAndPopupWidgetClasses(assembly);
        RegisterReviewWidgetClasses(assembly);
        RegisterRollingNumberClasses(assembly);
        RegisterStaffCardClasses(assembly);
        RegisterStaffStatsCardClasses(assembly);
        RegisterStartServiceClasses(assembly);
        RegisterTextWidgetClasses(assembly);
        RegisterTypewriterClasses(assembly);
        RegisterWidgetCheckStageClasses(assembly);
        // One line can stand for many classes: this call registers nine, from ListFillOptions to
        // ReparentOnStart, while the call before it registers WidgetCheckStage alone.
        RegisterWidgetRecordClasses(assembly);
    }
}
