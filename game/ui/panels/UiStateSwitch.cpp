#include "game/ui/panels/UiStateSwitch.h"

#include "game/ui/UiStateHost.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace Game
{
    void SwitchUiState(PanelBase& panel, const char16_t* state)
    {
        if (panel.get_StateMachine())
        {
            panel.GoToState(mrt::Str(state));
            return;
        }
        // A panel outside the states (the save slots) moves the screen's host.
        if (const mrt::Ref<UiStateHost> host = UiStateHost::Current(); host && host->machine)
        {
            host->machine->ChangeState(mrt::Str(state), nullptr);
            return;
        }
        panel.get_logger()->Warning(mrt::Str(kNoUiHostWarning) + mrt::Str(state));
        panel.SetVisible(false);
    }
}
