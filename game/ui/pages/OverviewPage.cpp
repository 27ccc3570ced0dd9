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

    const char16_t* const OverviewPage::kPageId = PageTexts::kOverviewPageId;
    const char16_t* const EmptyPage::kPageId = PageTexts::kEmptyPageId;

    mrt::Ref<mrt::String> OverviewPage::get_PageId() const { return mrt::Str(kPageId); }
    mrt::Ref<mrt::String> EmptyPage::get_PageId() const { return mrt::Str(kPageId); }

    mrt::Ref<ResearchPriceWidget> OverviewPage::PriceWidget()
    {
        if (!VE::Object::op_Implicit(priceWidget) && VE::Object::op_Implicit(pageContainer))
            priceWidget = pageContainer->GetComponentInChildren<ResearchPriceWidget>(true);
        return VE::Object::op_Implicit(priceWidget) ? priceWidget : nullptr;
    }

    void OverviewPage::OnSelected()
    {
        if (VE::Object::op_Implicit(content))
            content->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
        if (const mrt::Ref<ResearchPriceWidget> widget = PriceWidget())
            widget->Recompute();
    }

    void OverviewPage::Log(const mrt::Ref<mrt::String>& value)
    {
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
