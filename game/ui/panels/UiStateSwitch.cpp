#include "game/ui/panels/UiStateSwitch.h"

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
        panel.get_logger()->Warning(mrt::Str(kNoUiHostWarning) + mrt::Str(state));
        panel.SetVisible(false);
    }
}
