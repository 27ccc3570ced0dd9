#include "game/ui/pages/PageClasses.h"

#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/pages/GenrePickPage.h"
#include "game/ui/pages/PlatformSlotPickPage.h"
#include "game/ui/pages/TopicPickPage.h"
#include "game/ui/panels/ResearchChoicePanel.h"

namespace Game
{
    void RegisterPageClasses(mrt::Assembly& a)
    {
        a.Register<GenrePickPage>("Game", "GenrePickPage");
        a.Register<PlatformSlotPickPage>("Game", "PlatformSlotPickPage");
        a.Register<TopicPickPage>("Game", "TopicPickPage");
    }

    mrt::Ref<GameProject> CurrentProjectOf(const mrt::Ref<IGameDirector>& director)
    {
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        return company ? company->currentProject : nullptr;
    }
}
