/*
 * Builds the world that the director's tests run in and the hand-stepped clock they read.
 * DirectorWorld registers the recording classes, substitutes them for the game's services and
 * builds the composition, then takes out the parts that would add events of their own. Its
 * destructor cuts the director's references before the world goes. ManualClock feeds GameDate from
 * one static number of milliseconds, and SetText fills the localization table that announcements
 * are read from.
 */
#include "game/flow/Tests/DirectorTestSupport.h"

#include "Platform/ManagedRuntime/DateTime.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/MarketTrend.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/TutorialController.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/model/root/SpecialEvents.h"
#include "game/services/ServiceDefaults.h"
#include "testing/TestClasses.h"

namespace DirectorTest
{
    double ManualClock::nowMs = 0;

    namespace
    {
        mrt::DateTime Now()
        {
            // A tick is 100 ns, so a millisecond is 10000 of them; 1000000 ms gives 10000000000
            // ticks, or 1000 seconds after the Unix epoch. The time is marked as local, as the
            // hook supplies local time.
            return mrt::DateTime(mrt::DateTime::kUnixEpochTicks + static_cast<int64_t>(ManualClock::nowMs * 10000.0), mrt::DateTimeKind::Local);
        }
    }

    void ManualClock::Install()
    {
        // The count is static and keeps its value between tests, so each installation starts it
        // again from the same point.
        nowMs = 1000000;
        Game::GameDate::SetLocalClock(&Now);
    }

    // Clears the hook, so that GameDate no longer reads nowMs; the count itself is left as it is.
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
        // The catalogue holds the same object that is returned, so a test can still change the
        // platform after adding it.
        catalog->PlatformsA->Add(p);
        return p;
    }

    void RegisterDirectorTestClasses()
    {
        TestClasses::Register("DirectorTests.dll", [](mrt::Assembly& a) {
            // The ticker derives from plain Object, so its interface is named here for casts by
            // class record; the classes below name no interface in their registration.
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
        });
    }

    DirectorWorld::DirectorWorld()
    {
        // The class records have to exist before New makes the first recording object below.
        RegisterDirectorTestClasses();
        company = mrt::New<Game::Company>();
        rules = mrt::New<Game::RulesSettings>();
        ui = mrt::New<RecordingUiController>();
        sales = mrt::New<RecordingSales>();
        options = mrt::New<SwitchableOptions>();
        scheduler = mrt::New<RecordingScheduler>();
        panels = mrt::New<RecordingPanelHost>();
        catalog = mrt::New<Game::PlatformCatalog>();
        // The list is made here because AddPlatform adds to it directly.
        catalog->PlatformsA = mrt::New<Game::PlatformCatalog::Platforms>();

        world = std::make_unique<GameTest::GameWorld>();
        // Rules and catalogue are set before Build, so that the composition is put together with
        // the test's own objects.
        world->settings->rulesSettings = rules;
        world->settings->platformCatalog = catalog;
        // The director's tests count weeks at the time scale of 1.
        world->config->GameLengthFactor = 1;
        // The director's staff go without views.
        world->Substitute<Game::IPanelHost>(panels)
            .Substitute<Game::IGameUiController>(ui)
            .Substitute<Game::IPlayerOptions>(options)
            .Substitute<Game::IGameTimeScheduler>(scheduler)
            .Substitute<Game::IViewRegistry>(mrt::New<Game::NoViews>())
            .Build();
        // Director and weekly processor come out of the built composition, so these references can
        // be taken only after Build.
        director = world->director;
        weekly = world->Get<Game::WeeklyProcessor>();
        // The events, rescues and special events are each test's own; the
        // event catalogue's are the events' tests'.
        director->Events = mrt::New<Game::SpecialEventRecords>();
        director->EventNotices = nullptr;
        // The registrations are emptied after Build, since entries made during it would otherwise
        // take part in a test's weeks.
        weekly->EventRegistrations->Clear();
        // So are the market trend's notices (drawn from the company's generator).
        weekly->MarketTrend = mrt::WeakRef<Game::MarketTrend>();
        // The sales step is recorded: the simulator steps aside.
        weekly->Sales = mrt::WeakRef<Game::SalesSimulator>();
        weekly->WeeklySales = sales;
        // The company comes last, when the services around the director have been replaced.
        director->Company = company;
    }

    DirectorWorld::~DirectorWorld()
    {
        // What tests hand the director that refers back to it (a tutorial, a
        // staff action catalogue, a model world's container) goes with the world.
        director->Company = nullptr;
        director->Tutorial = nullptr;
        director->StaffActions = nullptr;
        director->Container = nullptr;
        world.reset();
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
        // The entry goes into the table that is current at the time of the call, so a later reset
        // or change of table leaves it behind.
        TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::String::New(key), entry);
    }
}
