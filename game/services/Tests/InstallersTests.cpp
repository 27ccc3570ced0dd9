/*
 * Checks how the scene's installers fill one injection container and how the services in it are
 * shared, linked and freed. The fixture builds the first scene in code with the context, root and
 * office objects inactive. Wake activates them, which runs the installers, and hands back the
 * container from which a test resolves its services. Whatever a test changes in the installers or
 * the settings assets they bind must therefore be set before Wake. Tests about lifetime destroy
 * the context object and then ask weak references whether anything is still alive.
 */
#include <gtest/gtest.h>
#include <iostream>
#include <algorithm>

#include "Runtime/PreloadManager/PreloadManager.h"
#include "game/flow/AppRootStartup.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameDirector.h"
#include "game/flow/GameFlowStates.h"
#include "game/services/Installers.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/Notification.h"
#include "game/rules/TutorialController.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "game/rules/ReleaseRules.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/flow/WorkContractProvider.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/office/AssetRegistry.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/ui/GameUiController.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ProjectContractProvider.h"
#include "game/rules/ResourcePathTable.h"
#include "game/flow/StaffActionCallbacks.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/MarketTrend.h"
#include "game/rules/TutorialController.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ProjectSeams.h"
#include "game/flow/AppRoot.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffSeams.h"

// This file's own names: its test program compiles as one unit.
namespace InstallersTestsFile
{

using Game::AppRoot;
using Kind = Game::BindingRecord::Kind;

namespace
{
    // The first scene as the player-data builder writes it, made in code.
    class InstallersTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            contextObject = NewGameObject("SceneContext");
            // Inactive before the components are added: on an active object the context would wake
            // at once, while its installer lists are still empty.
            contextObject->SetActive(false);
            context = contextObject->AddComponent<Game::SceneContext>();
            gameInstaller = contextObject->AddComponent<Game::GameInstaller>();
            statesInstaller = contextObject->AddComponent<Game::GameStatesInstaller>();
            rootObject = NewGameObject("AppRoot");
            rootObject->SetActive(false);
            root = rootObject->AddComponent<AppRoot>();
            root->continueStartupItself = false;
            config = NewGameObject("GameConfig")->AddComponent<Game::GameConfig>();
            machine = mrt::New<TallowinCommonCore::AppStateMachine>();
            officeObject = NewGameObject("Office");
            officeObject->SetActive(false);
            office = officeObject->AddComponent<Game::HeadlessOffice>();

            // Eleven assets are filled in below. The staff action catalogue is left empty, so it
            // gets no binding unless a test sets it before Wake.
            settings = mrt::New<Game::GameSettingsInstaller>();
            settings->platformCatalog = mrt::New<Game::PlatformCatalog>();
            settings->gameDataRegistry = mrt::New<Game::GameDataRegistry>();
            settings->developmentConfig = mrt::New<Game::DevelopmentConfig>();
            settings->resourcePathTable = mrt::New<Game::ResourcePathTable>();
            settings->assetRegistry = mrt::New<Game::AssetRegistry>();
            settings->balancingSettings = mrt::New<Game::BalancingSettings>();
            settings->rulesSettings = mrt::New<Game::RulesSettings>();
            settings->developmentSettings = mrt::New<Game::DevelopmentSettings>();
            settings->trainingCatalog = mrt::New<Game::TrainingCatalog>();
            settings->developmentNumbers = mrt::New<Game::DevelopmentNumbers>();
            settings->officeTable = ModelTest::ShippedOfficeTable();

            // These four are the scene references the installer binds. The first test expects
            // exactly them, in this order.
            gameInstaller->appRoot = root;
            gameInstaller->gameConfig = config;
            gameInstaller->screenStates = machine;
            gameInstaller->office = office;
            // As the builder writes it: the scene installers, the asset apart.
            context->installers->Add(gameInstaller);
            context->installers->Add(statesInstaller);
            // The separate list does not decide the position: the settings are installed after the
            // game installer and before the states, as the first test checks.
            context->settingsInstallers->Add(settings);
        }

        void TearDown() override
        {
            // Wake makes the fixture's root the process-wide one, so it must be withdrawn before
            // the base fixture ends.
            AppRoot::Set(nullptr);
            EngineFixture::TearDown();
        }

        // The scene wakes: the context installs first, then the root.
        mrt::Ref<injection::Container> Wake()
        {
            // Activation runs the installers and injects the scene. The root has to come after it,
            // since on waking it already needs its injected fields.
            contextObject->SetActive(true);
            mrt::Ref<injection::Container> c = Game::SceneContext::RunningContainer();
            officeObject->SetActive(true);
            rootObject->SetActive(true);
            return c;
        }

        // The fixture holds the scene by strong references, so a test that destroys the context
        // object can still read the components and settings afterwards.
        mrt::Ref<VezozEngine::GameObject> contextObject;
        mrt::Ref<VezozEngine::GameObject> rootObject;
        mrt::Ref<VezozEngine::GameObject> officeObject;
        mrt::Ref<Game::SceneContext> context;
        mrt::Ref<Game::GameInstaller> gameInstaller;
        mrt::Ref<Game::GameStatesInstaller> statesInstaller;
        mrt::Ref<Game::GameSettingsInstaller> settings;
        mrt::Ref<AppRoot> root;
        mrt::Ref<Game::GameConfig> config;
        mrt::Ref<TallowinCommonCore::AppStateMachine> machine;
        mrt::Ref<Game::HeadlessOffice> office;
    };
}

TEST_F(InstallersTest, TheInstallersBindInTheirOrderAndTheSceneIsInjectedWhenInstallingEnds)
{
    mrt::Ref<injection::Container> c = Wake();
    ASSERT_TRUE(c);
    // The office is in the order although SetUp puts it in neither installer list.
    EXPECT_EQ(context->InstallOrder(), (std::vector<mrt::Ref<VezozEngine::Object>>{gameInstaller, settings, statesInstaller, office}))
        << "the game installer, the settings, the states, the office last";

    // The game installer's groups come in their order.
    const std::vector<Kind> order{Kind::SceneReference, Kind::Transient,     Kind::LoggerMethod,    Kind::Transient, Kind::Factory,
                                  Kind::SingleWithInterfaces, Kind::Single, Kind::InterfaceToClass};
    // The position only moves forward through the groups. Transient stands twice in the list, so a
    // transient binding may follow the logger method, but a scene reference after the first
    // transient finds no match ahead and runs to the end.
    size_t at = 0;
    for (const Game::BindingRecord& record : gameInstaller->bound)
    {
        // The two kinds of single binding may be mixed. With the position on SingleWithInterfaces,
        // a Single record stops the loop where it is; otherwise the position would move on and the
        // next SingleWithInterfaces record would count as out of order.
        while (at < order.size() && order[at] != record.kind && !(record.kind == Kind::Single && order[at] == Kind::SingleWithInterfaces) &&
               !(record.kind == Kind::SingleWithInterfaces && order[at] == Kind::Single))
            ++at;
        // Reaching the end means that no group from the current position onward accepts this kind
        // of binding.
        ASSERT_LT(at, order.size()) << record.contract->FullName() << " is out of its group";
    }
    std::vector<mrt::ClassInfo*> scene;
    for (const Game::BindingRecord& record : gameInstaller->bound)
        if (record.kind == Kind::SceneReference)
            scene.push_back(record.contract);
    EXPECT_EQ(scene, (std::vector<mrt::ClassInfo*>{mrt::TypeOf<AppRoot>::Get(), mrt::TypeOf<Game::GameConfig>::Get(),
                                                   mrt::TypeOf<TallowinCommonCore::AppStateMachine>::Get(), mrt::TypeOf<Game::HeadlessOffice>::Get()}))
        << "empty references are skipped";

    // The eleven settings assets in field order, each the asset itself.
    ASSERT_EQ(settings->bound.size(), 11u);
    // The first and the last contract pin the ends of the field order. Setting the optional staff
    // action catalogue moves the last one, as a later test shows.
    EXPECT_EQ(settings->bound.front().contract, mrt::TypeOf<Game::PlatformCatalog>::Get());
    EXPECT_EQ(settings->bound.back().contract, mrt::TypeOf<Game::OfficeTable>::Get());
    EXPECT_EQ(c->Resolve<Game::OfficeTable>(), settings->officeTable);
    EXPECT_EQ(c->Resolve<Game::TrainingCatalog>(), settings->trainingCatalog) << "the office installer keeps the asset";
    // The interface leads to the same asset as the class, so code that asks for either one works
    // on a single catalogue.
    EXPECT_EQ(c->Resolve<Game::IPlatformCatalog>().Get(), settings->platformCatalog.Get());

    // The 28 flow states, each one shared.
    ASSERT_EQ(Game::GameStatesInstaller::StateTypes().size(), 28u);
    for (mrt::ClassInfo* type : Game::GameStatesInstaller::StateTypes())
    {
        // A shared state gives the same object on both calls; a transient binding would make a new
        // one each time.
        EXPECT_EQ(c->Resolve(type), c->Resolve(type)) << type->FullName();
    }

    // Eager: the root was injected when installing ended, before it woke.
    EXPECT_EQ(root->Config, config);
    EXPECT_EQ(root->ScreenStates, machine);
    EXPECT_EQ(root->DataRegistry, settings->gameDataRegistry);
    EXPECT_EQ(root->SecondaryData, settings->developmentConfig);
    EXPECT_EQ(root->InjectedData, settings->platformCatalog);
    EXPECT_EQ(root->Container, c);
    EXPECT_EQ(AppRoot::Get(), root) << "the woken root is the one the model reads";
    ASSERT_TRUE(machine->get_States());
    EXPECT_EQ(machine->get_States()->Count(), 28) << "the screen states are the container's";
}

TEST_F(InstallersTest, TheModelsObjectsTakeTheSceneRootsAnswerToTheirSeam)
{
    mrt::Ref<injection::Container> c = Wake();
    const mrt::Ref<Game::MessageCatalog> catalog = c->Resolve<Game::MessageCatalog>();
    const mrt::Ref<Game::TutorialController> tutorial = c->Resolve<Game::TutorialController>();
    ASSERT_TRUE(catalog && tutorial);
    // The model's objects hold the root's service object, not the root itself. Both of these and
    // the running answer below must be that one object, or parts of the model would talk to
    // different roots.
    EXPECT_EQ(catalog->appRoot.Get(), root->get_ModelServices().Get());
    EXPECT_EQ(tutorial->appRoot.Get(), root->get_ModelServices().Get());
    EXPECT_EQ(Game::IRootServices::Running().Get(), root->get_ModelServices().Get()) << "the woken root answers the model";
}

TEST_F(InstallersTest, TheDirectorsServicesResolveWithTheSharedOnesShared)
{
    mrt::Ref<injection::Container> c = Wake();
    mrt::Ref<Game::GameDirector> director = c->Resolve<Game::GameDirector>();
    ASSERT_TRUE(director);
    EXPECT_EQ(root->Director.Get(), director.Get());
    // The session interface is bound to the director itself, so there is no second object whose
    // state could drift from it.
    EXPECT_EQ(c->Resolve<Game::IGameSession>().Get(), director.Get());

    // The director's Log is not an injected field.
    const mrt::Ref<mrt::Object> held[] = {director->Ui,           director->GameConfig,      director->WeeklyProcessor,
                                         director->DataRegistry, director->RulesSettings, director->Tutorial,     director->DevelopmentSettings,
                                         director->ItemCatalog, director->Container,    director->Views,           director->OneTimeLog,
                                         director->Sound,      director->RatingService, director->GameUiController, director->Saves,
                                         director->Analytics,  director->Options,      director->Announcements,   director->Achievements,
                                         director->Events,     director->Genres,       director->TimeScheduler};
    // The references are held as plain objects so that one loop can check them all. The number in
    // a failure message is the place in the list above, counted from 0: service 0 is Ui and
    // service 7 is ItemCatalog.
    for (size_t i = 0; i < std::size(held); ++i)
        EXPECT_TRUE(held[i]) << "service " << i;

    EXPECT_EQ(director->WeeklyProcessor, c->Resolve<Game::WeeklyProcessor>());
    EXPECT_EQ(director->DataRegistry, c->Resolve<Game::ResearchRegistry>());
    EXPECT_EQ(director->Genres, c->Resolve<Game::GameGenres>());
    EXPECT_EQ(director->Tutorial, c->Resolve<Game::TutorialController>());
    EXPECT_EQ(director->GameConfig, config);
    EXPECT_EQ(director->RulesSettings, settings->rulesSettings);
    EXPECT_EQ(director->ItemCatalog, settings->developmentConfig);
    // This is a ring of references, which counting alone would not free. The test that destroys
    // the scene context checks that it is broken.
    EXPECT_EQ(director->WeeklyProcessor->Director.Get(), director.Get()) << "the processor and the director hold each other";
    EXPECT_NE(c->Resolve<Game::ResearchIdConverter>(), c->Resolve<Game::ResearchIdConverter>()) << "transient";

    // The objects made while the game runs come from the factories.
    mrt::Ref<Game::Company> company = c->Resolve<Game::Company::Factory>()->Create(mrt::Str("Vezoz Games"));
    ASSERT_TRUE(company);
    // Create was given only a name, so the director must have come from the container.
    EXPECT_EQ(company->director.Get(), director.Get());
}

TEST_F(InstallersTest, DestroyingTheSceneContextFreesTheGameWorldItMade)
{
    // These stand outside the block below, so that they are the test's only view of the world once
    // its strong references are gone.
    mrt::WeakRef<Game::GameDirector> director;
    mrt::WeakRef<Game::Company> company;
    mrt::WeakRef<Game::Character> founder;
    mrt::WeakRef<Game::GameProject> project;
    mrt::WeakRef<Game::WeeklyProcessor> weekly;
    mrt::WeakRef<injection::Container> container;
    {
        mrt::Ref<injection::Container> c = Wake();
        ASSERT_TRUE(c);
        container = c;
        const mrt::Ref<Game::GameDirector> d = c->Resolve<Game::GameDirector>();
        director = d;
        weekly = c->Resolve<Game::WeeklyProcessor>();
        // A running game: the company and what it holds point back at the director.
        const mrt::Ref<Game::Company> made = c->Resolve<Game::Company::Factory>()->Create(mrt::Str("Vezoz Games"));
        // Closes the ring: the director holds the company, and the company holds the director.
        d->Company = made;
        company = made;
        // Made by the container, so that its injected fields are filled as in a running game.
        const mrt::Ref<Game::Character> member = c->Instantiate<Game::Character>();
        made->staff->Add(member);
        founder = member;
        const mrt::Ref<Game::GameProject> game = made->CreateGameProject();
        made->currentProject = game;
        project = game;
        ASSERT_EQ(made->director.Get(), d.Get());
    }
    // The test's own strong references ended with the block, yet all of this is alive, held by the
    // scene and by its own links. Without this check the ones below would also pass for objects
    // that had died too early.
    ASSERT_TRUE(director.IsAlive() && company.IsAlive() && founder.IsAlive() && project.IsAlive());

    // The immediate form is needed: the next lines look at the result without running another
    // frame.
    VezozEngine::Object::DestroyImmediate(contextObject);
    AppRoot::Set(nullptr);
    EXPECT_FALSE(context->context) << "the context was disposed when its object was destroyed";
    EXPECT_FALSE(director.IsAlive()) << "the director and its services held each other";
    EXPECT_FALSE(weekly.IsAlive());
    EXPECT_FALSE(company.IsAlive()) << "the company held its director, which held it";
    EXPECT_FALSE(founder.IsAlive());
    EXPECT_FALSE(project.IsAlive());
    EXPECT_FALSE(container.IsAlive());
}

TEST_F(InstallersTest, TheStaffActionCatalogueIsWiredOnceToTheRunningGameAndItsController)
{
    auto catalog = mrt::New<Game::StaffActionCatalog>();
    // Slots are numbered from 1, so slot 3 holds "action3". The ids are checked further down by
    // these names.
    for (int32_t n = 1; n <= Game::StaffActionCatalog::kSlotCount; ++n)
    {
        auto action = mrt::New<Game::ResearchItem>();
        action->Id = mrt::Str("action" + std::to_string(n));
        action->ResearchPointsOverride = 10.0;
        action->DurationOverride = 1000.0;
        catalog->Slot(n) = action;
    }
    // Must be set before Wake, because the settings installer reads its fields while binding. It
    // adds one binding after the eleven others, so the last contract is no longer the office
    // table.
    settings->staffActionCatalog = catalog;
    mrt::Ref<injection::Container> c = Wake();
    EXPECT_EQ(settings->bound.back().contract, mrt::TypeOf<Game::StaffActionCatalog>::Get());
    EXPECT_EQ(c->Resolve<Game::StaffActionCatalog>(), catalog) << "the asset itself";
    EXPECT_FALSE(catalog->Callbacks) << "wired only once the game data is loaded";

    // Wake only binds the catalogue. This call joins it to the running game and returns the
    // catalogue it worked on.
    ASSERT_EQ(Game::StaffActionCatalog::SetUpFromContainer(*c), catalog);
    mrt::Ref<Game::GameDirector> director = c->Resolve<Game::GameDirector>();
    mrt::Ref<Game::GameUiController> ui = c->Resolve<Game::GameUiController>();
    // Kept to tell later whether a second set-up replaced the callbacks or left them alone.
    mrt::Ref<Game::StaffActionCallbacks> flow = catalog->Callbacks;
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->gameDirector, director);
    EXPECT_EQ(flow->uiController, ui);
    EXPECT_EQ(flow->tutorial, c->Resolve<Game::TutorialController>());
    EXPECT_EQ(flow->views, director->Views);
    EXPECT_EQ(flow->config, config);
    EXPECT_TRUE(flow->sharedCondition && flow->resultTest && flow->events);
    EXPECT_EQ(flow->analysisDivisor, catalog->analysisDivisor);
    // The link back from the director completes a ring with the callbacks, which hold the
    // director. It is the reason the end of this test checks that everything is freed.
    EXPECT_EQ(director->StaffActions, catalog) << "a loaded run finds its steps";
    EXPECT_EQ(ui->StaffActions, catalog) << "the analysis finds its action";
    EXPECT_EQ(catalog->Records, settings->developmentConfig);
    // The analysis's services come with the controller.
    EXPECT_TRUE(ui->Knowledge);
    EXPECT_EQ(ui->Platforms, settings->platformCatalog);
    EXPECT_EQ(ui->Settings, config);
    EXPECT_TRUE(ui->Sales && ui->CharacterFactory);

    // Wired: the never-offered actions are left out, the trainings are offered.
    auto member = mrt::New<Game::Character>();
    std::vector<std::string> offered;
    // The list needs a name in the loop header: looping over the dereferenced temporary directly
    // could leave the loop reading a list that is already freed.
    for (const auto held = catalog->GetAvailable(member.Get()); const auto& a : *held)
        offered.push_back(a->Id->ToUtf8());
    // Counting instead of searching also catches an action that is offered twice.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "action3"), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "action19"), 1);

    Game::StaffActionCatalog::SetUpFromContainer(*c);
    EXPECT_EQ(catalog->Callbacks, flow) << "a second set-up changes nothing";

    // The world ends; the asset outlives it and lets go of it.
    const mrt::WeakRef<Game::GameDirector> running(director);
    // Taken before the strong references are dropped, so there is still something to observe after
    // the world has ended.
    const mrt::WeakRef<Game::StaffActionCallbacks> steps(flow);
    VezozEngine::Object::DestroyImmediate(contextObject);
    AppRoot::Set(nullptr);
    // The catalogue is an asset held by the settings and by this test, so it lives on after the
    // scene. If it kept one of these links, it would keep the old game alive with it.
    EXPECT_FALSE(catalog->Callbacks || catalog->Director || catalog->Views);
    // The test's own strong references have to go first; any one of them left could hold the
    // director or the callbacks and make the checks below fail for no fault of the catalogue.
    c = nullptr;
    ui = nullptr;
    director = nullptr;
    flow = nullptr;
    EXPECT_FALSE(running.IsAlive()) << "the catalogue held the director, which held the catalogue";
    EXPECT_FALSE(steps.IsAlive());
}

TEST_F(InstallersTest, TheServicesAreLinkedAsTheRunningGameNeedsThem)
{
    mrt::Ref<injection::Container> c = Wake();
    ASSERT_TRUE(c);
    // The links held weakly, both ways round.
    mrt::Ref<Game::WeeklyProcessor> weekly = c->Resolve<Game::WeeklyProcessor>();
    // These links are weak, so each is locked to get the object to compare. A link that was never
    // made gives null and fails against the container's object.
    EXPECT_EQ(weekly->Announcements.Lock(), c->Resolve<Game::CompanyAnnouncements>());
    EXPECT_EQ(weekly->Sales.Lock(), c->Resolve<Game::SalesSimulator>());
    EXPECT_EQ(weekly->MarketTrend.Lock(), c->Resolve<Game::MarketTrend>());
    EXPECT_EQ(weekly->Reviews.Lock(), c->Resolve<Game::ReviewCalculator>());
    // The catalogue is a settings asset that outlives the game, so its link to the processor is
    // weak and does not keep the processor alive.
    EXPECT_EQ(settings->platformCatalog->Calendar.Lock(), weekly);
    // The contract board offers both kinds of work.
    mrt::Ref<Game::ContractProviderRegistry> board = c->Resolve<Game::GameDirector>()->GetContractProviders();
    EXPECT_TRUE(mrt::As<Game::WorkContractProvider>(board->WorkProvider));
    auto projects = mrt::As<Game::ProjectContractProvider>(board->ProjectProvider);
    ASSERT_TRUE(projects);
    // The provider must use the shared processor, not one of its own, or contracts would follow a
    // different week from the rest of the game.
    EXPECT_TRUE(projects->Weekly == weekly && projects->TopicSource && projects->Platforms);

    // Staff work earns points at the rules' rates.
    EXPECT_TRUE(mrt::As<Game::WeeklyStageShares>(c->Resolve<Game::IReleaseProcessor>()));
    // The hints exist before the first one is asked for, and so do the six genres.
    mrt::Ref<Game::TutorialController> tutorial = c->Resolve<Game::TutorialController>();
    ASSERT_TRUE(tutorial->Hints);
    // Asks for a hint directly after Wake, with no game started, to show that the hints were built
    // together with the controller.
    EXPECT_TRUE(tutorial->Hints->Hint(5));
    EXPECT_EQ(tutorial->gameDirector.Get(), c->Resolve<Game::GameDirector>().Get());
    for (const auto genres = c->Resolve<Game::GameGenres>()->GetAll(); const mrt::Ref<Game::GameGenreType>& genre : *genres)
        EXPECT_TRUE(genre && genre->id && genre->nameKey);
    // The UI finds the game's sprites through the screens' catalogue, the
    // one lookup of the scene (none woke here, so it answers nothing yet).
    const auto ui = c->Resolve<Game::GameUiController>();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(mrt::As<Game::SceneSpriteLookup>(ui->Assets));
    // Both must be one object: a sprite lookup made separately for the controller would not share
    // what the screens' lookup finds.
    EXPECT_EQ(ui->Assets.Get(), c->Resolve<Game::ISpriteLookup>().Get());
    EXPECT_FALSE(ui->GetSprite(mrt::Str("genre_icon_action")));
}

TEST_F(InstallersTest, TheModelsRulesTheSpecialResearchAndTheHiringMailReachTheRunningTutorial)
{
    mrt::Ref<injection::Container> c = Wake();
    ASSERT_TRUE(c);
    // Hints must not be skipped here, since the test recognises each path by the hint it leaves in
    // the company's record.
    config->SkipHints = false;
    const mrt::Ref<Game::GameDirector> director = c->Resolve<Game::GameDirector>();
    const mrt::Ref<Game::TutorialController> tutorial = c->Resolve<Game::TutorialController>();
    // This company is made directly and not by the factory, so the test also supplies the list of
    // scheduled notifications itself.
    director->Company = mrt::New<Game::Company>();
    director->Company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
    // A company without a list has seen nothing yet, so null counts as not seen. Ids are compared
    // as text, not as string objects.
    const auto seen = [&](const char* id) {
        if (director->Company->seenHints)
            for (const auto& s : *director->Company->seenHints)
                if (mrt::ToUtf8(s) == id)
                    return true;
        return false;
    };

    // The company hint of a notification's flag effect, asked through the root.
    ASSERT_TRUE(AppRoot::Get() && AppRoot::Get()->tutorial);
    // The call is given only the company's progress, a flag name and a value. That the hint
    // appears in the director's company shows the way from the model through the current root to
    // the tutorial.
    Game::Notification::SetCompanyFlag(director->Company->progress, mrt::Str(Game::Notification::kFlagNames[3]), true);
    EXPECT_TRUE(seen("hint11"));
    // The registry's special research shows its own hint.
    const mrt::Ref<Game::GameDataRegistry> registry = c->Resolve<Game::GameDataRegistry>();
    // An assertion, because the next line calls the function and an unset one could not be called.
    ASSERT_TRUE(registry->showDesignatedHint);
    registry->showDesignatedHint();
    EXPECT_TRUE(seen("hint19"));
    // The hiring hint's mail comes from the review's mail builder.
    EXPECT_EQ(tutorial->notificationBuilder.Get(), c->Resolve<Game::IReviewMail>().Get());

    // The root holds the tutorial weakly, so no game's controller outlives its world there.
    const auto link = mrt::As<Game::TutorialLink>(AppRoot::Get()->tutorial);
    ASSERT_TRUE(link);
    // The link object belongs to the root, but the controller inside it is held weakly and has to
    // be locked before use. After the game has ended the lock gives null.
    EXPECT_EQ(link->controller.Lock().Get(), tutorial.Get());
}

TEST_F(InstallersTest, EveryLoggerConsumerGetsItsOwnLoggerNamedAfterItsType)
{
    mrt::Ref<injection::Container> c = Wake();
    // Instantiate makes a new object each time, which gives two consumers of the same class to
    // compare.
    mrt::Ref<Game::OneTimeLog> first = c->Instantiate<Game::OneTimeLog>();
    mrt::Ref<Game::OneTimeLog> second = c->Instantiate<Game::OneTimeLog>();
    mrt::Ref<Game::WeeklyProcessor> weekly = c->Resolve<Game::WeeklyProcessor>();
    ASSERT_TRUE(first->logger && second->logger && weekly->Log);
    EXPECT_NE(first->logger, second->logger);
    // The owner is the type object, not the instance: the two loggers are separate objects, yet
    // both would name the same class.
    EXPECT_EQ(first->logger->Owner, mrt::Ref<mrt::Object>(mrt::TypeOf<Game::OneTimeLog>::Get()->GetTypeObject()));
    EXPECT_EQ(weekly->Log->Owner, mrt::Ref<mrt::Object>(mrt::TypeOf<Game::WeeklyProcessor>::Get()->GetTypeObject()));
}

TEST_F(InstallersTest, ATargetContainerTakesTheBindingsAndIsClearedAfterwards)
{
    mrt::Ref<injection::Container> target = mrt::New<injection::Container>();
    // Set before Wake and on this installer only, so the states go to the target while the other
    // installers still fill the scene's container.
    statesInstaller->set_TargetContainer(target);
    mrt::Ref<injection::Container> c = Wake();
    // The target serves a single installation. If it stayed set, a later run of this installer
    // would still bind into the old container.
    EXPECT_FALSE(statesInstaller->get_TargetContainer());
    EXPECT_TRUE(target->HasBinding(mrt::TypeOf<Game::StartState>::Get()));
    // The bindings are redirected, not copied: the scene's container must not know the state at
    // all.
    EXPECT_FALSE(c->HasBinding(mrt::TypeOf<Game::StartState>::Get()));
}

TEST_F(InstallersTest, TheLoadingPriorityBehaviourRaisesTheBackgroundPriority)
{
    NewGameObject("Priority")->AddComponent<Game::LoadingPriorityBehaviour>();
    // One frame lets the new component run before the priority is read.
    Frame();
    EXPECT_EQ(GetPreloadManager().GetThreadPriority(), Game::LoadingPriorityBehaviour::kHighPriority);
}

TEST_F(InstallersTest, TheResearchRulesReadTheExperienceLevelsOfTheContainer)
{
    mrt::Ref<injection::Container> c = Wake();
    const mrt::Ref<Game::ResearchRegistry> registry = c->Resolve<Game::ResearchRegistry>();
    const mrt::Ref<Game::ExperienceLevels> levels = c->Resolve<Game::ExperienceLevels>();
    ASSERT_TRUE(registry && levels);
    EXPECT_EQ(registry, settings->gameDataRegistry) << "the rules are the data's own";
    // The registry and the levels refer to each other: the rules ask the levels for a category's
    // level, and the levels read the experience from the registry and the configuration.
    EXPECT_EQ(registry->experience, levels);
    EXPECT_EQ(c->Resolve<Game::IExperienceLevels>().Get(), levels.Get()) << "the staff and the rules read one scale";
    EXPECT_EQ(levels->registry, settings->gameDataRegistry);
    EXPECT_EQ(levels->configuration, settings->developmentConfig);

    // The records as the loader designates them, one with experience, and
    // the platform category's configuration item at level 5.
    std::vector<std::string> errors;
    // The sink is shared by the whole process and captures a local vector by reference, so it must
    // be removed before this test returns.
    TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
        [&errors](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
            // Only errors are collected. A message may be null and is then kept as an empty text.
            if (level == TallowinCommonCore::LogLevel::Error)
                errors.push_back(m ? m->ToUtf8() : "");
        });
    // Fills each slot with its own new item and numbers the ids from 1, so index 0 gets "d1" and
    // index 80 gets "d81".
    const auto designate = [](auto& slots, const char* prefix) {
        for (size_t i = 0; i < slots.size(); ++i)
        {
            slots[i] = mrt::New<Game::ResearchItem>();
            slots[i]->Id = mrt::Str(prefix + std::to_string(i + 1));
        }
    };
    designate(registry->D, "d");
    designate(registry->F, "f");
    // Gives one record an id that the rules look up, in place of its "d81". With the 900
    // experience set below it counts as level 3.
    registry->D[80]->Id = mrt::String::New(Game::ResearchRegistry::kConditionIds[0]);
    registry->D[80]->ExperiencePoints = 900;
    auto platforms = mrt::New<Game::ConfigurationItem>();
    // The key comes from the registry's own function, so the item is stored under exactly the id
    // the rules will ask for.
    platforms->id = Game::ResearchRegistry::ExperienceKey(Game::ResearchCategory::PlatformSupport);
    // 2400 experience is level 5, which lies between the two limits checked below, 3 and 6.
    platforms->experience = 2400;
    settings->developmentConfig->stage1Items->Add(platforms);
    // Comes after the records and the configuration item are in place, since the requirements used
    // below are expected to work from them.
    registry->Initialize();

    auto company = mrt::New<Game::Company>();
    // The comparison is strict. Level 5 passes the limit of 3 and fails the limit of 6, so one
    // item shows both outcomes.
    EXPECT_TRUE(registry->d(Game::Designated::OnlineServices)->Requirement(company.Get())) << "platform level 5 is above 3";
    EXPECT_FALSE(registry->d(Game::Designated::GameStreaming)->Requirement(company.Get())) << "and not above 6";
    EXPECT_TRUE(registry->d(Game::Designated::DesignFocus3)->Requirement(company.Get())) << "the research item's level 3 is above 2";
    // An unknown id is answered with level 0 and not with an exception, so the requirement is
    // simply not met.
    EXPECT_FALSE(registry->d(Game::Designated::DesignFocus4)->Requirement(company.Get())) << "an id the data lacks counts as level 0";
    // Removed before the collected errors are examined; left in place, it would write into a
    // vector that no longer exists once the test ends.
    TallowinCommonCore::Logger::Sink = nullptr;
    // Other errors are tolerated, since the data here is only partly filled. Only a report that
    // the registry had no experience levels would mean that the link was not made.
    for (const std::string& e : errors)
        EXPECT_EQ(e.find("no experience levels"), std::string::npos) << e;
}

}  // namespace InstallersTestsFile
