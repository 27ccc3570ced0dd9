/*
 * Gives the simple switchable pages their ids and the two active ones their work on being
 * selected. The overview moves its content back to the origin and has the price widget recompute,
 * finding that widget through its container if none is kept yet. The position page passes its
 * selection on to a separate PositionReset component, which holds the position and decides whether
 * to apply it.
 */
#include "game/ui/pages/OverviewPage.h"

#include "game/flow/AppRoot.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/pages/ResearchOrderPage.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace Game
{
    namespace VE = VezozEngine;

    // The constants on the right live in another source file but are initialized with literals, so
    // they are set before any start-up code runs and these copies can't read them too early.
    // Making them the result of a function call would lose that guarantee.
    const char16_t* const OverviewPage::kPageId = PageTexts::kOverviewPageId;
    const char16_t* const EmptyPage::kPageId = PageTexts::kEmptyPageId;

    const char16_t* const ContentPageA::kPageId = PageTexts::kContentPageAId;
    const char16_t* const ContentPageB::kPageId = PageTexts::kContentPageBId;
    const char16_t* const ContentPageC::kPageId = PageTexts::kContentPageCId;
    const char16_t* const PositionResetPage::kPageId = PageTexts::kPositionResetPageId;

    mrt::Ref<mrt::String> OverviewPage::get_PageId() const { return mrt::Str(kPageId); }
    mrt::Ref<mrt::String> EmptyPage::get_PageId() const { return mrt::Str(kPageId); }
    mrt::Ref<mrt::String> ContentPageA::get_PageId() const { return mrt::Str(kPageId); }
    mrt::Ref<mrt::String> ContentPageB::get_PageId() const { return mrt::Str(kPageId); }
    mrt::Ref<mrt::String> ContentPageC::get_PageId() const { return mrt::Str(kPageId); }
    mrt::Ref<mrt::String> PositionResetPage::get_PageId() const { return mrt::Str(kPageId); }

    void PositionReset::Apply()
    {
        // A disabled component leaves the transform where it is, so disabling it switches the
        // reset off without touching the page. The position is relative to the parent.
        if (get_enabled())
            get_transform()->set_localPosition(storedPosition);
    }

    void PositionReset::Bind(mrt::ClassBuilder<PositionReset>& c)
    {
        c.Field("storedPosition", &PositionReset::storedPosition);
        c.Method("Apply", &PositionReset::Apply);
    }

    void PositionResetPage::OnSelected()
    {
        SwitchableView::OnSelected();
        if (VE::Object::op_Implicit(positionReset))
            positionReset->Apply();
    }

    void PositionResetPage::Bind(mrt::ClassBuilder<PositionResetPage>& c) { c.Field("positionReset", &PositionResetPage::positionReset); }

    mrt::Ref<ResearchPriceWidget> OverviewPage::PriceWidget()
    {
        // Searches just while no usable widget is kept, so one assigned through the bound field
        // wins over the search. The true argument takes in inactive children too, as panels may be
        // hidden at this moment. A search that finds nothing is repeated on the next call.
        if (!VE::Object::op_Implicit(priceWidget) && VE::Object::op_Implicit(pageContainer))
            priceWidget = pageContainer->GetComponentInChildren<ResearchPriceWidget>(true);
        // Turns a reference that fails the engine's object test into a plain null, so callers such
        // as OnSelected need no more than a simple null check.
        return VE::Object::op_Implicit(priceWidget) ? priceWidget : nullptr;
    }

    void OverviewPage::OnSelected()
    {
        // Content and price widget are checked apart, so a page lacking one still does the other's
        // step.
        if (VE::Object::op_Implicit(content))
            content->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
        if (const mrt::Ref<ResearchPriceWidget> widget = PriceWidget())
            widget->Recompute();
    }

    void OverviewPage::Log(const mrt::Ref<mrt::String>& value)
    {
        // Made on the first message; a logger already put in the public field is kept.
        if (!logger)
            logger = TallowinCommonCore::Logger::For<OverviewPage>();
        logger->LogCategory4096(mrt::Str(kLogPrefix) + value);
    }

    void OverviewPage::Bind(mrt::ClassBuilder<OverviewPage>& c)
    {
        c.Field("pageContainer", &OverviewPage::pageContainer);
        c.Field("content", &OverviewPage::content);
        c.Field("priceWidget", &OverviewPage::priceWidget);
    }
}
