#pragma once

// The header every panel carries (title and back button), the helpers by
// which panels reach it, the pages of tabbed panels and one bar of a bar
// chart. A bar's height is the y of its local scale, so charts animate bars
// by scaling them.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Graphic;
}

namespace Game
{
    class PanelHeader : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PanelHeader, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        mrt::Ref<ButtonWidget> backButton;

        // Null and empty are passed on as they are.
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetTextLocalized(const mrt::Ref<mrt::String>& key);
        mrt::Ref<ButtonWidget> get_BackButton() const { return backButton; }
        bool get_IsBackButtonShown();

        // Shared by every header.
        static const mrt::Ref<TallowinCommonCore::Logger>& Log();

        static void Bind(mrt::ClassBuilder<PanelHeader>& c);
    };

    class WidgetExtensions final : public mrt::Object
    {
        MRT_CLASS(WidgetExtensions, mrt::Object)
    public:
        // The back button switches only when its state differs.
        static void SetVisible(const mrt::Ref<PanelHeader>& header, bool visible);
        // The title of the first header on the object or below it; a null or
        // destroyed object is ignored, one without a header is logged.
        static void SetChildText(const mrt::Ref<VezozEngine::Component>& root, const mrt::Ref<mrt::String>& text);
        // The key is resolved even when the object turns out to be absent.
        static void SetChildTextLocalized(const mrt::Ref<VezozEngine::Component>& root, const mrt::Ref<mrt::String>& key);

        static void Bind(mrt::ClassBuilder<WidgetExtensions>& c);
    };

    class PanelPage : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PanelPage, TallowinCommonCore::CommonBehaviour)
    public:
        int32_t index = 0;
        mrt::Ref<VezozEngine::Component> secondaryOverride;
        mrt::Ref<VezozEngine::Component> primaryOverride;

        int32_t get_Index() const { return index; }
        mrt::Ref<VezozEngine::Component> get_PrimaryOverride() const { return primaryOverride; }
        mrt::Ref<VezozEngine::Component> get_SecondaryOverride() const { return secondaryOverride; }
        // A destroyed override counts as none.
        bool get_HasPrimaryOverride() const;
        bool get_HasSecondaryOverride() const;

        static void Bind(mrt::ClassBuilder<PanelPage>& c);
    };

    class ChartBar : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ChartBar, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::UI::Graphic> graphic;

        void SetColor(const VezozEngine::Color& colour);
        // Fills the slot its parent's anchors define; a bar without a rect
        // transform is an invalid cast.
        void AttachTo(const mrt::Ref<VezozEngine::Transform>& parent);
        double GetHeightScale();
        void SetHeightScale(double value);

        static void Bind(mrt::ClassBuilder<ChartBar>& c);
    };

    void RegisterPanelHeaderClasses(mrt::Assembly& assembly);
}
