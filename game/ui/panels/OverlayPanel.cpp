#include "game/ui/panels/OverlayPanel.h"

#include "game/flow/DirectorState.h"
#include "game/ui/GameUiController.h"

namespace Game
{
    OverlayPanel::OverlayPanel() = default;
    OverlayPanel::~OverlayPanel() = default;

    void OverlayPanel::SetShown(bool shown)
    {
        if (shown)
        {
            ++showCount;
            SetVisible(true);
            if (resultController)
                resultController->overlayShown = true;
            return;
        }
        const mrt::WeakRef<OverlayPanel> self(mrt::RefTo(this));
        AppRoot::RunAfterFrames([self, shows = showCount] {
            if (const mrt::Ref<OverlayPanel> panel = self.Lock(); panel && panel->showCount == shows)
                panel->Hide();
        });
        if (gameDirector)
            gameDirector->SetStaffBubblesAnimating(false);
    }

    void OverlayPanel::HideNow()
    {
        Hide();
        if (gameDirector)
            gameDirector->SetStaffBubblesAnimating(false);
    }

    void OverlayPanel::Hide()
    {
        SetVisible(false);
        if (resultController)
            resultController->overlayShown = false;
    }

    void OverlayPanel::Bind(mrt::ClassBuilder<OverlayPanel>& c)
    {
        c.Field("resultController", &OverlayPanel::resultController);
        c.Field("gameDirector", &OverlayPanel::gameDirector);
        c.Method("SetShown", &OverlayPanel::SetShown, {"shown"});
    }
}
