/*
 * Puts a research record's name and price on a button and plays the interface click. SetItem takes
 * the price for the project the running company is working on, so it has to be called again when
 * that project changes.
 */
#include "game/ui/widgets/ResearchItemButton.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/root/SoundService.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace
    {
        const mrt::Ref<TallowinCommonCore::Logger>& ResearchButtonLog()
        {
            static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<ResearchItemButton>();
            return s_Log;
        }
    }

    void ResearchItemButton::SetItem(const mrt::Ref<ResearchItem>& item)
    {
        // A null record is logged and the button keeps its earlier name and cost.
        if (!item)
        {
            ResearchButtonLog()->Warning(mrt::Str(kNoItemWarning));
            return;
        }
        SetText(StaticHelpers::LocaGet(item->get_Name()));
        // Stays null without a session, a company or a current project; the price is then asked
        // for with no project.
        GameProject* project = nullptr;
        if (const mrt::Ref<IGameSession> session = RunningGame::Director())
        {
            if (mrt::Ref<Company> company = session->GetCompany())
                project = company->currentProject.Get();
        }
        const double cost = item->PriceForProject(project);
        // With the cost display off, costText is left as it was, not emptied.
        if (RunningGame::ShowsResearchCosts())
            VezozEngine::TextMesh::RtlTextSetter::SetCanvasText(costText, TextFormat::ShortNumber(cost));
    }

    void UiClick::Play()
    {
        // The sound service is looked up at each click, so none is held between clicks.
        if (const mrt::Ref<ISoundService> sound = RunningGame::Sound())
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
    }

    void ResearchItemButton::Bind(mrt::ClassBuilder<ResearchItemButton>& c) { c.Field("costText", &ResearchItemButton::costText); }

    void RegisterResearchItemButtonClasses(mrt::Assembly& a)
    {
        a.Register<ResearchItemButton>("Game", "ResearchItemButton");
        a.Register<UiClick>("Game", "UiClick");
    }
}
