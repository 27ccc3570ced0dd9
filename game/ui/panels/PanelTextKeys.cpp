// The keys of the start, title, menu and save screens and of the status displays.

#include "game/foundation/core/TextKeys.h"
#include "game/ui/panels/ContinuePanel.h"

namespace Game
{
    void AddPanelTextKeys(TextKeyList& list)
    {
        list.Add(ContinuePanel::kTimeoutTitleKey, 1);
        list.Add(ContinuePanel::kTimeoutTextKey, 1);
        for (const char16_t* k : {ContinuePanel::kKeepWaitingKey, ContinuePanel::kGoOnKey, ContinuePanel::kContinueKey, ContinuePanel::kNewGameKey,
                                  ContinuePanel::kLoadingKey})
            list.Add(k);
    }
}
