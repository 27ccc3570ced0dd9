#pragma once

// Pages of the paged panels that make no choice: the overview, which
// scrolls its content back to the top and has the panel's research price
// worked out again each time it shows, an empty page and three content pages
// that only name themselves (their content stands in their prefabs), and a
// page that puts one transform back where it was kept each time it shows.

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

    // Pages whose content is static in their prefabs: each only names itself.
    class ContentPageA final : public SwitchableView
    {
        MRT_CLASS(ContentPageA, SwitchableView)
    public:
        static const char16_t* const kPageId;
        mrt::Ref<mrt::String> get_PageId() const;
        static void Bind(mrt::ClassBuilder<ContentPageA>&) {}
    };

    class ContentPageB final : public SwitchableView
    {
        MRT_CLASS(ContentPageB, SwitchableView)
    public:
        static const char16_t* const kPageId;
        mrt::Ref<mrt::String> get_PageId() const;
        static void Bind(mrt::ClassBuilder<ContentPageB>&) {}
    };

    class ContentPageC final : public SwitchableView
    {
        MRT_CLASS(ContentPageC, SwitchableView)
    public:
        static const char16_t* const kPageId;
        mrt::Ref<mrt::String> get_PageId() const;
        static void Bind(mrt::ClassBuilder<ContentPageC>&) {}
    };

    // Keeps a local position for its transform and puts it back on request,
    // while it is enabled.
    class PositionReset final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PositionReset, TallowinCommonCore::CommonBehaviour)
    public:
        VezozEngine::Vector3 storedPosition;
        void Apply();
        static void Bind(mrt::ClassBuilder<PositionReset>& c);
    };

    // Each time it shows, its transform goes back to the kept position.
    class PositionResetPage final : public SwitchableView
    {
        MRT_CLASS(PositionResetPage, SwitchableView)
    public:
        static const char16_t* const kPageId;
        mrt::Ref<PositionReset> positionReset;
        mrt::Ref<mrt::String> get_PageId() const;
        void OnSelected() override;
        static void Bind(mrt::ClassBuilder<PositionResetPage>& c);
    };
}
