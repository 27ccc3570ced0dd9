/*
 * Enters the pages, their row classes and their list builders in the game's assembly through one
 * call, partly directly and partly through the register functions of single pages. Apart from that
 * it offers the pick pages one shared way from a session to the project its company is working on,
 * which accepts a missing session or company.
 */
#include "game/ui/pages/PageClasses.h"

#include "game/foundation/core/AchievementIdTable.h"
#include "game/model/DirectorSeams.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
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
#include "game/ui/pages/EntryPickPage.h"
#include "game/ui/pages/GenrePickPage.h"
#include "game/ui/pages/HintsPage.h"
#include "game/ui/pages/LanguagePage.h"
#include "game/ui/pages/NotificationSettingsPage.h"
#include "game/ui/pages/OrderCheckStage.h"
#include "game/ui/pages/PageBase.h"
#include "game/ui/pages/OverviewPage.h"
#include "game/ui/pages/PlatformSlotPickPage.h"
#include "game/ui/pages/ProjectItemPickPage.h"
#include "game/ui/pages/ResearchOrderPage.h"
#include "game/ui/pages/SettingsPage.h"
#include "game/ui/pages/StatisticsPages.h"
#include "game/ui/pages/TopicPickPage.h"
#include "game/ui/panels/ResearchChoicePanel.h"

namespace Game
{
    void RegisterPageClasses(mrt::Assembly& a)
    {
        // PageBase goes in ahead of the pages, so a class deriving from it finds its base already
        // registered.
        RegisterPageBaseClasses(a);
        // The strings are the namespace and class name the assembly knows the class by. They are
        // written apart from the C++ type, so renaming the type alone leaves the registered name
        // as it was, and anything that looks the class up by name depends on that string.
        a.Register<AchievementsPage>("Game", "AchievementsPage");
        a.Register<BestRecordsPage>("Game", "BestRecordsPage");
        // The base before the class that derives from it.
        a.Register<EntryListBuilder>("Game", "EntryListBuilder").Abstract();
        a.Register<CompanyEntryList>("Game", "CompanyEntryList");
        a.Register<EntryPickPage>("Game", "EntryPickPage");
        a.Register<GenrePickPage>("Game", "GenrePickPage");
        a.Register<HintsPage>("Game", "HintsPage");
        // Row classes go through this helper instead of a plain Register. HintListEntry and
        // LanguageEntryView come back below as the row types of their list builders.
        RegisterListItemClass<HintListEntry>(a, "Game", "HintListEntry");
        RegisterListItemClass<LanguageEntryView>(a, "Game", "LanguageEntryView");
        a.Register<LanguagePage>("Game", "LanguagePage");
        a.Register<NotificationSettingsPage>("Game", "NotificationSettingsPage");
        a.Register<NotificationSwitchEntry>("Game", "NotificationSwitchEntry");
        // Adds both the check screen's director and its stage, so a further class of that screen
        // belongs in that function and needs no line here.
        RegisterOrderCheckStageClasses(a);
        a.Register<EmptyPage>("Game", "EmptyPage");
        a.Register<ContentPageA>("Game", "ContentPageA");
        a.Register<ContentPageB>("Game", "ContentPageB");
        a.Register<ContentPageC>("Game", "ContentPageC");
        // A component and not a page: PositionResetPage, registered next, has a bound field of
        // this type.
        a.Register<PositionReset>("Game", "PositionReset");
        a.Register<PositionResetPage>("Game", "PositionResetPage");
        a.Register<OverviewPage>("Game", "OverviewPage");
        a.Register<PlatformSlotPickPage>("Game", "PlatformSlotPickPage");
        a.Register<ProjectItemPickPage>("Game", "ProjectItemPickPage");
        RegisterResearchOrderPageClasses(a);
        a.Register<SettingsPage>("Game", "SettingsPage");
        a.Register<TopicPickPage>("Game", "TopicPickPage");
        // Each of these lines pairs a row view with the type of record it shows, for example
        // TopicEntryView with Topic. Every pair is an instantiation of its own, so a new kind of
        // list needs its own line even when its row class is registered already.
        RegisterItemListBuilder<AchievementEntryView, Achievement>(a);
        RegisterItemListBuilder<GenreEntryView, GameGenreType>(a);
        RegisterItemListBuilder<HintListEntry, HintRecord>(a);
        RegisterItemListBuilder<LanguageEntryView, LanguageEntry>(a);
        RegisterItemListBuilder<PlatformEntryView, Platform>(a);
        RegisterItemListBuilder<ProjectFeatureEntryView, ResearchItem>(a);
        RegisterItemListBuilder<TopicEntryView, Topic>(a);
    }

    mrt::Ref<GameProject> CurrentProjectOf(const mrt::Ref<IGameSession>& director)
    {
        // A null director gives a null company, which in turn gives a null project. Callers
        // therefore get the same null for no session, no company and no current project, and can't
        // tell these apart. Nothing is kept between calls, so the answer follows the company's
        // present state.
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        return company ? company->currentProject : nullptr;
    }
}
