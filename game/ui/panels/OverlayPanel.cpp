/*
 * Shows and hides the cover and mirrors its state in resultController's flag. The delayed and the
 * instant hide both end in Hide, while the staff bubbles are stopped at once in either case.
 */
#include "game/ui/panels/OverlayPanel.h"

#include "game/model/RunningGame.h"
#include "game/model/company/Company.h"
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
        // The weak reference lets the panel go during the wait. If showCount was 1 when captured
        // and a show makes it 2, the callback does nothing.
        const mrt::WeakRef<OverlayPanel> self(mrt::RefTo(this));
        AppRoot::RunAfterFrames([self, shows = showCount] {
            if (const mrt::Ref<OverlayPanel> panel = self.Lock(); panel && panel->showCount == shows)
                panel->Hide();
        });
        StopStaffBubbles();
    }

    // Leaves showCount alone, so a hide still pending runs later and merely repeats this one.
    void OverlayPanel::HideNow()
    {
        Hide();
        StopStaffBubbles();
    }

    void OverlayPanel::StopStaffBubbles()
    {
        if (const mrt::Ref<Company> company = companySource ? companySource->GetCompany() : nullptr)
            company->SetStaffBubblesAnimating(false);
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
        c.Field("companySource", &OverlayPanel::companySource);
        c.Method("SetShown", &OverlayPanel::SetShown, {"shown"});
    }
}
