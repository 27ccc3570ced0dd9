#include "game/flow/Tests/DirectorTestSupport.h"

#include "Platform/ManagedRuntime/DateTime.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/TutorialController.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/model/root/SpecialEvents.h"
#include "game/services/ServiceDefaults.h"

namespace DirectorTest
{
    double ManualClock::nowMs = 0;

    namespace
    {
        mrt::DateTime Now()
        {
            return mrt::DateTime(mrt::DateTime::kUnixEpochTicks + static_cast<int64_t>(ManualClock::nowMs * 10000.0), mrt::DateTimeKind::Local);
        }
    }

    void ManualClock::Install()
    {
        nowMs = 1000000;
        Game::GameDate::SetLocalClock(&Now);
    }

    void ManualClock::Uninstall() { Game::GameDate::SetLocalClock(nullptr); }

    mrt::Ref<Game::Platform> DirectorWorld::AddPlatform(const char* id, const char* release, const char* end, int64_t price)
    {
        auto p = mrt::New<Game::Platform>();
        p->id = mrt::Str(id);
        p->name = mrt::Str(std::string("Name ") + id);
        p->Maker = mrt::Str("Maker");
        p->ReleaseDate = Game::GameDate::Parse(mrt::Str(release));
        p->EndDate = Game::GameDate::Parse(mrt::Str(end));
        p->Price = price;
        catalog->PlatformsA->Add(p);
        return p;
    }

    void RegisterDirectorTestClasses()
    {
        static const bool s_Registered = [] {
            mrt::Assembly& a = mrt::Registry::Get().AddAssembly("DirectorTests.dll");
            a.Register<RecordingTicker>("DirectorTest", "RecordingTicker").Implements<Game::ITicker>();
            a.Register<RecordingUiController>("DirectorTest", "RecordingUiController");
            a.Register<RecordingSales>("DirectorTest", "RecordingSales");
            a.Register<SwitchableOptions>("DirectorTest", "SwitchableOptions");
            a.Register<RecordingScheduler>("DirectorTest", "RecordingScheduler");
            a.Register<RecordingHud>("DirectorTest", "RecordingHud");
            a.Register<ListedAchievements>("DirectorTest", "ListedAchievements");
            a.Register<RecordingAchievementsPanel>("DirectorTest", "RecordingAchievementsPanel");
            a.Register<RecordingSidePanel>("DirectorTest", "RecordingSidePanel");
            a.Register<RecordingPanelHost>("DirectorTest", "RecordingPanelHost");
            return true;
        }();
        (void)s_Registered;
    }

    DirectorWorld::DirectorWorld()
    {
        RegisterDirectorTestClasses();
        director = mrt::New<Game::GameDirector>();
        company = mrt::New<Game::Company>();
        weekly = mrt::New<Game::WeeklyProcessor>();
        rules = mrt::New<Game::RulesSettings>();
        ui = mrt::New<RecordingUiController>();
        sales = mrt::New<RecordingSales>();
        options = mrt::New<SwitchableOptions>();
        scheduler = mrt::New<RecordingScheduler>();
        panels = mrt::New<RecordingPanelHost>();

        weekly->Director = director;
        weekly->Offices = ModelTest::ShippedOfficeTable();
        weekly->Settings = rules;
        weekly->WeeklySales = sales;
        catalog = mrt::New<Game::PlatformCatalog>();
        catalog->Calendar = weekly;
        catalog->PlatformsA = mrt::New<Game::PlatformCatalog::Platforms>();
        weekly->Platforms = catalog;
        weekly->Log = TallowinCommonCore::Logger::For<Game::WeeklyProcessor>();

        director->Log = TallowinCommonCore::Logger::For<Game::GameDirector>();
        director->Ui = panels;
        director->WeeklyProcessor = weekly;
        director->DataRegistry = mrt::New<Game::ResearchRegistry>();
        director->RulesSettings = rules;
        director->GameUiController = ui;
        director->Options = options;
        director->TimeScheduler = scheduler;
        director->Achievements = mrt::New<Game::NoAchievementManager>();
        director->Analytics = mrt::New<Game::RecordingAnalytics>();
        director->Events = mrt::New<Game::SpecialEventRecords>();
        director->Company = company;
        director->Initialize();
    }

    DirectorWorld::~DirectorWorld()
    {
        weekly->Director = nullptr;
        director->Tickers->Clear();
        director->WeeklyProcessor = nullptr;
        director->Company = nullptr;
        // What tests hand the director that refers back to it (a tutorial, a
        // staff action catalogue, a model world's container) goes with the world.
        director->Tutorial = nullptr;
        director->StaffActions = nullptr;
        director->Container = nullptr;
    }
}

#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"

namespace DirectorTest
{
    void SetText(const char16_t* key, const char* text)
    {
        auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
        entry->Text = mrt::Str(text);
        TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::String::New(key), entry);
    }
}
