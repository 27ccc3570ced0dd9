#pragma once

// Two pages of the paged panels that make no choice: the overview, which
// scrolls its content back to the top and has the panel's research price
// worked out again each time it shows, and an empty page that only names
// itself.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace VezozEngine
{
    class GameObject;
    class RectTransform;
}
namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class ResearchPriceWidget;

    class OverviewPage final : public SwitchableView
    {
        MRT_CLASS(OverviewPage, SwitchableView)
    public:
        static const char16_t* const kPageId;
        static constexpr const char16_t* kLogPrefix = u"OverviewPage: ";

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // Searched once for the price widget.
        mrt::Ref<VezozEngine::GameObject> pageContainer;
        mrt::Ref<VezozEngine::RectTransform> content;
        mrt::Ref<ResearchPriceWidget> priceWidget;

        mrt::Ref<mrt::String> get_PageId() const;
        void OnSelected() override;
        void Log(const mrt::Ref<mrt::String>& value);
        // The price widget of the container's panels, found once and kept.
        mrt::Ref<ResearchPriceWidget> PriceWidget();

        static void Bind(mrt::ClassBuilder<OverviewPage>& c);
    };

    class EmptyPage final : public SwitchableView
    {
        MRT_CLASS(EmptyPage, SwitchableView)
    public:
        static const char16_t* const kPageId;
        mrt::Ref<mrt::String> get_PageId() const;
        static void Bind(mrt::ClassBuilder<EmptyPage>&) {}
    };
}
