#pragma once

// The full-screen cover while the game loads, saves or switches scenes. It
// shows at once and hides two frames after it is asked to, so that the work
// behind it can finish its frame; a show that arrives meanwhile keeps it up.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/PanelServices.h"
#include "game/ui/panels/PanelBase.h"

namespace Game
{
    class ICompanySource;
    class GameUiController;

    class OverlayPanel final : public PanelBase, public IModalView
    {
        MRT_CLASS(OverlayPanel, PanelBase)
    public:
        OverlayPanel();
        ~OverlayPanel() override;
        // Its overlayShown flag mirrors the overlay.
        mrt::Ref<GameUiController> resultController;
        // The company whose staff bubbles stop while it covers the screen.
        mrt::Ref<ICompanySource> companySource;

        void SetShown(bool shown);
        // A hide without the two frames' wait (the seam's instant form).
        void HideNow();

        bool IsModalShown() override { return get_IsVisible(); }

        static void Bind(mrt::ClassBuilder<OverlayPanel>& c);

    private:
        void Hide();
        void StopStaffBubbles();
        // Counts the shows: a pending hide runs only while no show came after
        // it (a repeated hide does not put off the first).
        uint32_t showCount = 0;
    };
}
