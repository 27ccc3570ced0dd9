#include "game/ui/lists/RunningGame.h"

#include "game/flow/GameDirector.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/KnowledgeService.h"
#include "game/flow/AppRoot.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/GameAssetLookup.h"

namespace Game::RunningGame
{
    mrt::Ref<IGameSession> Director()
    {
        const mrt::Ref<AppRoot>& root = AppRoot::Get();
        return root ? root->Director : nullptr;
    }

    mrt::Ref<WeeklyProcessor> Rules()
    {
        const mrt::Ref<GameDirector> director = mrt::As<GameDirector>(Director());
        return director ? director->WeeklyProcessor : nullptr;
    }

    mrt::Ref<PlatformCatalog> Platforms()
    {
        const mrt::Ref<WeeklyProcessor> rules = Rules();
        return rules ? rules->Platforms : nullptr;
    }

    mrt::Ref<GameUiController> Ui()
    {
        const mrt::Ref<GameDirector> director = mrt::As<GameDirector>(Director());
        return director ? mrt::As<GameUiController>(director->GameUiController) : nullptr;
    }

    mrt::Ref<KnowledgeService> Knowledge()
    {
        const mrt::Ref<GameUiController> ui = Ui();
        return ui ? ui->Knowledge : nullptr;
    }

    mrt::Ref<GameConfig> Settings()
    {
        const mrt::Ref<AppRoot>& root = AppRoot::Get();
        return root && VezozEngine::Object::op_Implicit(root->Config) ? root->Config : GameConfig::Current();
    }

    mrt::Ref<VezozEngine::Sprite> CategoryIcon(int32_t category)
    {
        const mrt::Ref<GameConfig> settings = Settings();
        return settings ? settings->FindById(category) : nullptr;
    }

    mrt::Ref<VezozEngine::Sprite> StaffGroupIcon(int32_t group)
    {
        const mrt::Ref<GameConfig> settings = Settings();
        return settings ? settings->FindByIdB(group) : nullptr;
    }

    mrt::Ref<ISpriteLookup> Sprites()
    {
        const mrt::Ref<GameUiController> ui = Ui();
        return ui && ui->Assets ? ui->Assets : GameAssetLookup::Current();
    }
}
