#pragma once

// The sales display as the weekly step reaches it on screen: every call
// goes on to the display the scene's screens registered with the root's
// panel host (the main screen's sales board), and to nothing while none is
// there. The first-name pickers stay the simulation's own, so a career
// draws the same names with or without the screens.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/rules/SalesSeams.h"

namespace Game
{
    class PanelSalesDisplay final : public ISalesDisplay
    {
        MRT_CLASS(PanelSalesDisplay, ISalesDisplay)
    public:
        void ShowValueEffect(const mrt::Ref<SalesDisplayValues>& values) override;
        void ShowTextEffect(const mrt::Ref<SalesDisplayValues>& values) override;
        void ShowEffectFor(const mrt::Ref<mrt::String>& id, bool animated) override;
        void ShowOnStage(Platform* platform) override;
        void HighlightOnStage(Platform* platform) override;
        // The display registered with the root's host, or null.
        static mrt::Ref<ISalesDisplay> Registered();
    };

    void RegisterSalesDisplayForwarderClasses(mrt::Assembly& assembly);
}
