#pragma once

// The widget-check screen's stage of the sectioned list: a panel of three
// sections over twenty generated entries (twelve, eight and none, so the
// third section and its tab stay off) on a canvas kept hidden (the other
// screen checks see the screen without it) until a tap lands in the
// screen's top right corner, where nothing else takes taps; the panel shows
// the frame after, once its parts woke.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/widgets/SectionedListPanel.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class ListCheckPanel final : public SectionedListPanel<LabelEntryView, mrt::Object>
    {
        MRT_CLASS(ListCheckPanel, SectionedListPanel)
    public:
        static constexpr int32_t kSectionSizes[3] = {12, 8, 0};
        static constexpr const char* kSectionTitles[3] = {"Studio", "Market", "Archive"};

        void BuildSections() override;

        static void Bind(mrt::ClassBuilder<ListCheckPanel>& c);
    };

    class ListCheckStage : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ListCheckStage, TallowinCommonCore::CommonBehaviour)
    public:
        // The corner's side in screen pixels.
        static constexpr float kCornerPixels = 12.0f;
        mrt::Ref<VezozEngine::GameObject> stage;
        mrt::Ref<ListCheckPanel> panel;

        void Update();

        static void Bind(mrt::ClassBuilder<ListCheckStage>& c);

    private:
        bool shown = false;
    };

    void RegisterListCheckStageClasses(mrt::Assembly& assembly);
}
