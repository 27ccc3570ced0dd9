#pragma once

// The stage of the widget-check screen: the shared widgets on a canvas kept
// hidden (so the other screen checks see the screen without them) until the
// back key; then the header's back button counts its clicks and each click
// starts the typewriter on its text. The check scene has no application
// root, so the stage steps the root's frame delays itself while none runs.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/TypewriterText.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class WidgetCheckStage : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(WidgetCheckStage, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::GameObject> stage;
        mrt::Ref<PanelHeader> header;
        mrt::Ref<TypewriterText> typewriter;
        mrt::Ref<mrt::String> typedText;
        // The layout check's cases, hidden until a screen check shows them.
        mrt::Ref<VezozEngine::GameObject> layoutCases;
        int32_t clicks = 0;

        void Update();
        void OnBackClicked();
        void ShowLayoutCases();
        int32_t get_Clicks() const { return clicks; }

        static void Bind(mrt::ClassBuilder<WidgetCheckStage>& c);

    private:
        bool bound = false;
    };

    void RegisterWidgetCheckStageClasses(mrt::Assembly& assembly);
}
