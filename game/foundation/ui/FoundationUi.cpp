/*
 * Registers the interface classes of the foundation with one assembly, so that the runtime can
 * find them by namespace and name. Most groups bring their own register function, which is called
 * here in turn, and three classes are registered directly at the end. The call also installs the
 * prefab host, so it does more than fill the assembly. The game's subclasses of the framework
 * components are not covered: RegisterFrameworkComponentClasses has to be called separately.
 */
#include "game/foundation/ui/FoundationUi.h"

#include "game/foundation/ui/AssetBindings.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ComponentPool.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/foundation/ui/FadingWidget.h"
#include "game/foundation/ui/FramePlayer.h"
#include "game/foundation/ui/GameInputModule.h"
#include "game/foundation/ui/InvisibleGraphic.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/LoadingProgressDisplay.h"
#include "game/foundation/ui/RowFiller.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/foundation/ui/SmallWidgets.h"
#include "game/foundation/ui/TextAdapters.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/TextCurveWarp.h"
#include "game/foundation/ui/TextListConverter.h"
#include "game/foundation/ui/TextureBlur.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/foundation/ui/TouchInput.h"
#include "game/foundation/ui/UiHelpers.h"
#include "game/foundation/ui/UiRecords.h"

namespace Game
{
    void RegisterFoundationUiClasses(mrt::Assembly& assembly)
    {
        RegisterAudienceWeightsClasses(assembly);
        RegisterTextListConverterClasses(assembly);
        RegisterUiRecordClasses(assembly);
        RegisterButtonWidgetClasses(assembly);
        RegisterDisplayWidgetClasses(assembly);
        RegisterFadingWidgetClasses(assembly);
        RegisterToggleWidgetClasses(assembly);
        RegisterTextInputWidgetClasses(assembly);
        RegisterScreenComponentClasses(assembly);
        RegisterFramePlayerClasses(assembly);
        RegisterRowFillerClasses(assembly);
        RegisterTextAdapterClasses(assembly);
        RegisterSelectableListItemClasses(assembly);
        // This records the list builder's classes only. Their pools are made at the first fill or
        // release, so the prefab host installed below is in place in time as long as no list is
        // built before this function returns.
        RegisterItemListBuilderClasses(assembly);
        RegisterInvisibleGraphicClasses(assembly);
        RegisterLoadingProgressDisplayClasses(assembly);
        RegisterTextureBlurClasses(assembly);
        RegisterSmallWidgetClasses(assembly);
        RegisterTextCurveWarpClasses(assembly);
        RegisterAssetBindingClasses(assembly);
        // The list builders' pools copy prefabs through the container.
        InstallEnginePrefabHost();
        // GameInputModule is named here because its source offers a Bind but no register function
        // of its own.
        assembly.Register<GameInputModule>("Game", "GameInputModule");
        assembly.Register<TouchInput>("Game", "TouchInput");
        assembly.Register<UiHelpers>("Game", "UiHelpers");
    }
}
