#include "game/ui/pages/PageClasses.h"

#include "game/foundation/core/AchievementIdTable.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/data/SaveManager.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/SoundService.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/pages/HintsPage.h"
#include "game/ui/pages/LanguagePage.h"
#include "game/ui/pages/NotificationSettingsPage.h"
#include "game/ui/pages/PageBase.h"
#include "game/ui/pages/SettingsPage.h"
#include "game/ui/pages/StatisticsPages.h"

namespace Game
{
    void RegisterPageClasses(mrt::Assembly& a)
    {
        RegisterPageBaseClasses(a);
        a.Register<AchievementsPage>("Game", "AchievementsPage");
        a.Register<BestRecordsPage>("Game", "BestRecordsPage");
        a.Register<HintsPage>("Game", "HintsPage");
        RegisterListItemClass<HintListEntry>(a, "Game", "HintListEntry");
        RegisterListItemClass<LanguageEntryView>(a, "Game", "LanguageEntryView");
        a.Register<LanguagePage>("Game", "LanguagePage");
        a.Register<NotificationSettingsPage>("Game", "NotificationSettingsPage");
        a.Register<NotificationSwitchEntry>("Game", "NotificationSwitchEntry");
        a.Register<SettingsPage>("Game", "SettingsPage");
        RegisterItemListBuilder<AchievementEntryView, Achievement>(a);
        RegisterItemListBuilder<HintListEntry, HintRecord>(a);
        RegisterItemListBuilder<LanguageEntryView, LanguageEntry>(a);
    }
}
