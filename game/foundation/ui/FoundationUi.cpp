#include "game/foundation/ui/FoundationUi.h"

#include "game/foundation/ui/AudienceWeights.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ComponentPool.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/foundation/ui/FadingWidget.h"
#include "game/foundation/ui/FramePlayer.h"
#include "game/foundation/ui/GameInputModule.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/RowFiller.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/foundation/ui/TextAdapters.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/TextListConverter.h"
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
        RegisterItemListBuilderClasses(assembly);
        // The list builders' pools copy prefabs through the container.
        InstallEnginePrefabHost();
        // The game's input module stands on the UI package's; a program
        // without the UI's classes (the model's test programs) goes without it.
        if (mrt::TypeOf<VezozEngine::UI::StandaloneInputModule>::Find())
            assembly.Register<GameInputModule>("Game", "GameInputModule");
        assembly.Register<TouchInput>("Game", "TouchInput");
        assembly.Register<UiHelpers>("Game", "UiHelpers");
    }
}
