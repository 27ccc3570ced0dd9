#pragma once

// A selectable button that shows one research record: its localized name
// and, while the root's cost display is on, the short form of what it costs
// for the company's current game. UiClick plays the buttons' click.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    class ResearchItem;

    class ResearchItemButton final : public SelectableButtonWidget
    {
        MRT_CLASS(ResearchItemButton, SelectableButtonWidget)
    public:
        static constexpr const char* kNoItemWarning = "ResearchItemButton: no research record to show.";

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> costText;

        void SetItem(const mrt::Ref<ResearchItem>& item);

        static void Bind(mrt::ClassBuilder<ResearchItemButton>& c);
    };

    class UiClick final : public mrt::Object
    {
        MRT_CLASS(UiClick, mrt::Object)
    public:
        // The root's click sound; nothing without a root's sound.
        static void Play();
    };

    void RegisterResearchItemButtonClasses(mrt::Assembly& assembly);
}
