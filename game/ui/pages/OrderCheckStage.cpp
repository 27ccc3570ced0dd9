/*
 * Runs a small self-contained screen around the research order page. Update first polls for a
 * press in the corner that wakes the hidden stage, and a later Update builds a director with its
 * own company and hands it to the page. From then on it copies the company's cash into the label.
 * The director doubles as the mark that setup is done, so the setup runs once for each stage
 * component.
 */
#include "game/ui/pages/OrderCheckStage.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/pages/ResearchOrderPage.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    void OrderCheckStage::Update()
    {
        if (!stage)
            return;
        if (!stage->get_activeSelf())
        {
            const VE::Vector3 at = VE::Input::get_mousePosition();
            // Both limits count as inside: with kCornerPixels at 6, a press at (6, 6) opens the
            // stage and one at (7, 0) does not.
            if (VE::Input::GetMouseButtonDown(0) && at.x <= kCornerPixels && at.y <= kCornerPixels)
                stage->SetActive(true);
            // Leaves even after a hit, so setup waits for an Update that finds the stage active.
            return;
        }
        // One key, the default order name, stands for the whole table: when it is there, the
        // serializer and language stay as they are.
        if (!director)
        {
            // This screen starts no game, so nothing has read the game's texts yet.
            if (!TallowinCommonCore::Localization::get_CurrentTable()->ContainsKey(mrt::Str(PageTexts::kOrderDefaultName)))
            {
                // In the game's own form, as the game's start-up reads them.
                TallowinCommonCore::Localization::set_Serializer(mrt::New<LocalizationJsonSerializer>());
                TallowinCommonCore::Localization::SetLanguage(TallowinCommonCore::SystemLanguage::English);
            }
            director = mrt::New<OrderCheckDirector>();
            director->company = mrt::New<Company>();
            director->company->cash = kCash;
            director->company->progress = mrt::New<CompanyProgress>();
            director->company->progress->SetResearchOrderTier(1, true);
            if (page)
            {
                // The company is filled in before this, and the director is handed over before
                // Select, so the page has both when it is selected. Without a page the setup still
                // counts as done and is not tried again.
                page->director = director;
                page->Select(0);
            }
        }
        // shownCash starts at -1, so the opening 800,000 differs and is written on the first pass;
        // after that the text is rebuilt just when the amount changes.
        if (cashText && director->company->cash != shownCash)
        {
            shownCash = director->company->cash;
            VE::TextMesh::RtlTextSetter::SetCanvasText(cashText, mrt::String::Concat(mrt::Str(u"Cash "), TextFormat::ShortNumber(shownCash)));
        }
    }

    void OrderCheckStage::Bind(mrt::ClassBuilder<OrderCheckStage>& c)
    {
        // The director and shownCash are left out because Update makes and keeps them itself.
        c.Field("stage", &OrderCheckStage::stage);
        c.Field("page", &OrderCheckStage::page);
        c.Field("cashText", &OrderCheckStage::cashText);
        c.Method("Update", &OrderCheckStage::Update);
    }

    void RegisterOrderCheckStageClasses(mrt::Assembly& a)
    {
        a.Register<OrderCheckDirector>("Game", "OrderCheckDirector");
        a.Register<OrderCheckStage>("Game", "OrderCheckStage");
    }
}
