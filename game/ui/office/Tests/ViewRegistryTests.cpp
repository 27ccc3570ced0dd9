/*
 * Checks the view registry on a small built office: which staff get a view and where it sits, how
 * an office move runs in time, and how side-room workers, point bubbles, the hire spot and the
 * sign follow the company's data. SteppedRegistry puts the registry's clock, asset load and
 * delayed step into fields a test drives by hand, and notes the panel, sign and screen calls. The
 * fixture builds world, office and registry around one shared Company; a test changes that
 * company, calls the registry, then reads views, scene objects and recorded calls. Moves go
 * through StartOfficeMove, Advance and FinishLoad, while bubbles move with the static game-time
 * scheduler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/events/EventServices.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/ui/headless/Tests/HeadlessOfficeTestSupport.h"
#include "game/ui/office/OfficeTexts.h"
#include "game/ui/office/Tests/OfficeSceneSupport.h"
#include "game/ui/office/ViewRegistry.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "game/ui/office/LabRooms.h"
#include "game/ui/office/OfficeBubbleLayer.h"
#include "game/ui/headless/HeadlessWidgets.h"
#include "managed/engine/UI/UIModule.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "managed/ui/Core/Image.h"
#include "managed/engine/Physics2D/Collider2D.h"

// This file's own names: its test program compiles as one unit.
namespace ViewRegistryTestsFile
{
    using namespace OfficeTest;
    using Game::ViewRegistry;

    // The office move's clock, its asset load and its delayed step, in the test's hands.
    class SteppedRegistry final : public ViewRegistry
    {
        MRT_CLASS(SteppedRegistry, ViewRegistry)
    public:
        // Milliseconds, read by the registry through NowMs. Only Advance moves it, so the time a
        // move has taken is exactly what the test added.
        double now = 0;
        // The completion of the load in progress. There is one slot, so a second LoadLevelAssets
        // before FinishLoad would replace the first callback and that load could no longer be
        // finished.
        mrt::Function<void()> pendingLoad;
        mrt::Function<void()> pendingStep;
        // Absolute time on the clock above, not a remaining delay. The starting -1 has no effect,
        // because Advance looks at it only while a step is pending.
        double stepAt = -1;
        int loads = 0;
        // What the office panel was told of the hire spot, in order.
        std::vector<std::string> hireSpot;
        // One entry for each sprite put on the sign. It stays empty when the registry leaves the
        // sign alone, so an empty list is itself a result the sign test checks.
        std::vector<std::string> signs;

        // Runs at most one step per call: a step that queues another leaves it for the next
        // Advance, even if it is already due. The comparison includes the due time itself, so a
        // step set for 2000 stays put at 1999 and runs at 2000.
        void Advance(double ms)
        {
            now += ms;
            if (pendingStep && now >= stepAt)
            {
                // The slot is emptied before the call because the step may queue a new one through
                // RunDelayed. Clearing it afterwards would throw that new step away.
                auto step = std::move(pendingStep);
                pendingStep = nullptr;
                step();
            }
        }
        // Needs a load in progress, since the stored callback is called without a check. The slot
        // is emptied first because completing one move can start the waiting one, whose
        // LoadLevelAssets fills the slot again during done(); clearing it later would lose the
        // second load.
        void FinishLoad()
        {
            auto done = std::move(pendingLoad);
            pendingLoad = nullptr;
            done();
        }

    protected:
        void LoadLevelAssets(int32_t, mrt::Function<void()> done) override
        {
            ++loads;
            pendingLoad = std::move(done);
        }
        double NowMs() override { return now; }
        void ShowHireSpot(int32_t level, int32_t desk) override { hireSpot.push_back("show " + std::to_string(level) + " " + std::to_string(desk)); }
        void HideHireSpot() override { hireSpot.push_back("hide"); }
        void ApplySignSprite(const mrt::Ref<mrt::String>& name) override { signs.push_back(mrt::ToUtf8(name)); }
        // Packs both arguments into the name, so one string comparison shows which platform and
        // which week the registry asked for: platform "own_2" in week 120 gives "icon:own_2@120".
        // A fractional week is cut to its whole part.
        mrt::Ref<mrt::String> SignIconName(Game::Platform* p, double week) override
        {
            return mrt::Str("icon:" + mrt::ToUtf8(p->id) + "@" + std::to_string(static_cast<int>(week)));
        }
        // Turns the delay into a due time on the test's clock. With the clock at 500 and a delay
        // of 1.5 seconds the step is due at 500 + 1500 = 2000. A second call replaces a step that
        // has not run yet.
        void RunDelayed(mrt::Function<void()> step, float seconds) override
        {
            pendingStep = std::move(step);
            stepAt = now + static_cast<double>(seconds) * 1000.0;
        }

    public:
        // The scene start's calls, in order, with the development display's.
        std::vector<std::string>* steps = nullptr;

    protected:
        void ShowSalesCards(const mrt::Ref<Game::Company>&) override { Step("sales cards"); }
        void RefreshMainScreen(bool force) override { Step(force ? "main screen (forced)" : "main screen"); }
        void RefreshStatusPanels(Game::Company*) override { Step("status panels"); }

    private:
        // The list is optional: the tests that don't watch the scene start leave it null, and the
        // overridden screen calls then do nothing at all.
        void Step(const std::string& name)
        {
            if (steps)
                steps->push_back(name);
        }
    };

    // The development display behind the director's facade: each call
    // noted with what the scene shows at that moment.
    class RecordingDisplay final : public Game::IDevelopmentProgressHud
    {
        MRT_CLASS(RecordingDisplay, Game::IDevelopmentProgressHud)
    public:
        // Shared with SteppedRegistry's list in the scene start test, so that display calls and
        // screen calls land in one sequence and their order across both objects can be compared.
        // It must be set before the first noted call, as Note uses it without a check.
        std::vector<std::string>* steps = nullptr;
        // Optional snapshot taken at the moment of each call. Without it an entry is the bare call
        // name; with it the scene's state is added in brackets, which shows what was already built
        // when the call came.
        mrt::Function<std::string()> scene;
        void SetMode(int32_t mode) override { Note("mode " + std::to_string(mode)); }
        void SetStatusText(const mrt::Ref<mrt::String>&) override { Note("status"); }
        void SetProgress(mrt::Nullable<double>, bool, mrt::Nullable<double>) override { Note("progress"); }
        void RefreshCounters() override { Note("display counters"); }
        Game::PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>&) override { return {}; }
        // Finishes at once instead of animating, so a caller waiting for the bump goes on within
        // the same call. It is not noted in the list.
        void BumpCounter(const mrt::Ref<mrt::String>&, mrt::Function<void()> onDone) override { onDone(); }
        void ShowProjectTitle() override { Note("display project"); }
        void Close() override { Note("display closed"); }
        void Reset() override { Note("display reset"); }

    private:
        void Note(const std::string& call) { steps->push_back(call + (scene ? " [" + scene() + "]" : "")); }
    };

    // Stands in for the director's Ui and gives out the same display at each lookup, so a test can
    // set up the display through the host before the code under test finds it.
    class DisplayHost final : public Game::IPanelHost
    {
        MRT_CLASS(DisplayHost, Game::IPanelHost)
    public:
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            // The lookup is by type: it answers for the display's own class and for what that
            // class derives from, which is how a request for the interface reaches the recorder.
            // Other panel types get null.
            return display->GetClass()->IsSubclassOf(type) ? mrt::Ref<mrt::Object>(display) : nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
        mrt::Ref<RecordingDisplay> display = mrt::New<RecordingDisplay>();
    };

    // The transition panel of an office move, counting its shows and hides.
    class RecordingResult final : public Game::IGameResultController
    {
        MRT_CLASS(RecordingResult, Game::IGameResultController)
    public:
        int shows = 0;
        int hides = 0;
        // Counts the call and runs the action at once, with no transition time. The waiting seen
        // in the move tests therefore comes from the stepped clock and the frame delays alone. A
        // null action is allowed and still counts.
        void ShowPanelAndInvoke(mrt::Function<void()> action) override
        {
            ++shows;
            if (action)
                action();
        }
        void HidePanelAndInvoke(mrt::Function<void()> action) override
        {
            ++hides;
            if (action)
                action();
        }
    };

    // Takes the place of the application root's Panels during a move. Comparing the recorder's two
    // counters tells whether the transition panel is up: shows one ahead of hides means it covers
    // the office, equal counts mean it is gone.
    class ResultHost final : public Game::IPanelHost
    {
        MRT_CLASS(ResultHost, Game::IPanelHost)
    public:
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            return result && result->GetClass()->IsSubclassOf(type) ? mrt::Ref<mrt::Object>(result) : nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
        mrt::Ref<RecordingResult> result = mrt::New<RecordingResult>();
    };

    // Destroyed objects leave their parent at the frame's end; these are the ones still alive.
    int CountAliveChildren(const mrt::Ref<VE::Transform>& parent)
    {
        int alive = 0;
        // get_childCount still includes children destroyed in this frame, so each child's object
        // is tested for being alive instead of trusting the count.
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            alive += VE::Object::op_Implicit(parent->GetChild(i)->get_gameObject()) ? 1 : 0;
        return alive;
    }

    // Holds one office with four layouts, one registry and the figure world that supplies the
    // container and assets. The company starts with the project that points are paid into; the
    // tests choose the office level and the staff themselves.
    class ViewRegistryTest : public OfficeFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static, so the test classes are registered once per process, at the
            // first SetUp, and not again for each test. It stands before the first mrt::New of any
            // of them.
            static const bool s_Registered = [] {
                mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a->Register<SteppedRegistry>("GameTests", "SteppedViewRegistry");
                a->Register<RecordingResult>("GameTests", "RecordingMoveResult");
                a->Register<ResultHost>("GameTests", "MoveResultHost");
                a->Register<RecordingDisplay>("GameTests", "SceneStartDisplay");
                a->Register<DisplayHost>("GameTests", "SceneStartDisplayHost");
                return true;
            }();
            (void)s_Registered;
            OfficeFixture::SetUp();
            world = std::make_unique<FigureWorld>();
            FillRegistry(world->assets.Get());
            Game::InstallHeadlessOffice(*world->container);
            // Two directors are in play over one company. The office and the registry use the
            // fixture's director, where pauses and ElapsedGameMs are read; the members use the
            // world's director, which holds their clock, the number of bubbles in flight and the
            // removed bugs. A test has to set or read the value on the right one.
            world->director->company = director->Company;
            director->Company->currentProject = mrt::New<Game::GameProject>();

            officeObject = NewGameObject("Office");
            // Kept inactive while the director, the layouts and the registry are put in place, and
            // switched on as the last step of SetUp, so whatever activation starts finds the
            // office fully wired.
            officeObject->SetActive(false);
            office = officeObject->AddComponent<Game::OfficeView>();
            office->director = director;
            office->hostBehaviour = office;
            for (int32_t level = 1; level <= 4; ++level)
            {
                // Levels 1 to 3 have a single room at 0. Level 4 has three, at -10, 0 and 10, so
                // its rooms list reads left side room 0, main room 1, right side room 2; the
                // side-room tests use these indices.
                mrt::Ref<Game::OfficeLayout> layout = Layout(level, level == 4 ? std::vector<float>{-10, 0, 10} : std::vector<float>{0});
                layout->get_transform()->SetParent(officeObject->get_transform(), false);
                office->layouts->Add(layout);
            }
            reg = mrt::New<SteppedRegistry>();
            reg->viewFactory = world->container->Resolve<Game::CharacterView::Factory>();
            reg->office = office;
            reg->director = director;
            office->viewRegistry = reg;
            officeObject->SetActive(true);
        }
        void TearDown() override
        {
            // The registry and the office name each other, the registry the
            // director, the members (wired here by hand) the registry, which
            // holds their views: in the game the container's disposal parts
            // them.
            if (reg)
            {
                // The guards on the registry and the office let this run even when SetUp stopped
                // before making them. The views go first, while the registry that owns them is
                // still complete.
                reg->views->Clear();
                reg->office = nullptr;
                reg->director = nullptr;
            }
            if (office)
                office->viewRegistry = nullptr;
            // The company itself is used without a null check, so a test that takes it away has to
            // put it back before it ends.
            if (director->Company->staff)
            {
                for (const mrt::Ref<Game::Character>& member : *director->Company->staff)
                    member->viewRegistry = nullptr;
                director->Company->staff->Clear();
            }
            office = nullptr;
            reg = nullptr;
            // The world goes after the registry and the office, because the registry's view
            // factory was resolved from the world's container.
            world.reset();
            OfficeFixture::TearDown();
        }
        // Puts a new member at the given desk on the company's staff and wires by hand what the
        // container would otherwise inject. No view is made here: that happens at EnsureStaffViews
        // or at the first ViewOf. Tests with several members pass different ids, since the default
        // is the same "m" each time.
        mrt::Ref<Game::Character> Member(int32_t desk, const char* id = "m")
        {
            mrt::Ref<Game::Character> c = Staff(desk);
            c->id = mrt::Str(id);
            c->name = mrt::Str(std::string("Member ") + id);
            c->speedSkill = 1;
            c->director = world->director;
            c->viewRegistry = reg;
            c->settings = world->config;
            c->releaseProcessor = mrt::New<Game::NeutralReleaseProcessor>();
            c->balancing = mrt::New<Game::BalancingSettings>();
            c->trainingCatalog = world->container->Resolve<Game::TrainingCatalog>();
            c->condition->appearanceA = 1;
            c->condition->appearanceB = 4;
            return c;
        }
        // Not a plain lookup: with false as second argument a missing view is created and seated.
        // To ask whether a view exists, call FindOrCreateView with true, as the removal test does;
        // ViewOf there would bring the removed member's view back.
        mrt::Ref<Game::CharacterView> ViewOf(Game::Character* c) { return mrt::As<Game::CharacterView>(reg->FindOrCreateView(c, false)); }
        // The root's frame-delayed calls step with the frames.
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
            {
                TimedFrame(0.01);
                Game::AppRoot::StepFrameDelays();
            }
        }
        int ErrorsOfTables() const { return Errors(LogCategory::Tables); }
        // The headquarters' side rooms furnished: thirteen workplaces in the
        // room, the workers' four looks and the bubble template (its symbol
        // image is all the workers' bubbles show here).
        void FurnishSideRoom(int32_t room)
        {
            const mrt::Ref<Game::OfficeRoom> lab = (*office->GetLayout(4)->rooms)[room];
            // Starts at 1 because the room already has the anchor of workplace 0; twelve more make
            // thirteen. Each call appends, so call it once per room, or the list grows past the
            // thirteen.
            for (int32_t seat = 1; seat < 13; ++seat)
            {
                const mrt::Ref<VE::GameObject> anchor = NewGameObject("Workplace");
                anchor->get_transform()->SetParent(lab->get_transform(), false);
                anchor->get_transform()->set_localPosition(VE::Vector3(static_cast<float>(seat), -1, 0));
                lab->seatAnchors->Add(anchor->get_transform());
            }
            // The looks and the bubble template below belong to the whole office, not to a room. A
            // second call for the other side room finds them present and adds only its seats.
            if (office->labWorkerPrefabs->Count() == 0)
                for (const char* look : {"Coat A", "Coat B", "Overall A", "Overall B"})
                {
                    const mrt::Ref<VE::GameObject> prefab = NewGameObject(look);
                    prefab->SetActive(false);
                    office->labWorkerPrefabs->Add(prefab);
                }
            if (!office->bubbleTemplate)
            {
                const mrt::Ref<VE::GameObject> bubbleObject = UiObject("Bubble");
                const mrt::Ref<Game::SpeechBubbleWidget> bubble = bubbleObject->AddComponent<Game::SpeechBubbleWidget>();
                const mrt::Ref<VE::GameObject> symbol = UiObject("Symbol", bubbleObject);
                symbol->AddComponent<VE::UI::Image>();
                bubble->symbolImage = symbol->AddComponent<Game::VectorImage>();
                bubbleObject->SetActive(false);
                office->bubbleTemplate = bubble;
            }
        }

        // The level-2 office seen through its camera (orthographic, size 5,
        // at the world's origin) with the point bubbles' layer on an overlay
        // canvas, the registry's bubbles drawn on it.
        mrt::Ref<Game::OfficeBubbleLayer> PointBubblesOverTheOffice()
        {
            // The layer's tests need a level whose desks the camera sees, so the helper sets the
            // level itself. Call it before adding members, and set another level only afterwards.
            director->Company->officeLevel = 2;
            const mrt::Ref<VE::GameObject> holderObject = NewGameObject("Camera");
            const mrt::Ref<Game::CameraHolder> holder = holderObject->AddComponent<Game::CameraHolder>();
            holder->set_Camera(holderObject->AddComponent<VE::Camera>());
            // This gives the scale the tests count with: an orthographic size of 5 shows 10 world
            // units from bottom to top, so on a canvas 480 high one world unit is 480 / 10 = 48
            // canvas units.
            holder->get_Camera()->set_orthographic(true);
            holder->get_Camera()->set_orthographicSize(5);
            holder->SetCameraPosition(0, 0);
            office->cameraHolder = holder;
            const mrt::Ref<VE::GameObject> canvas = UiObject("Overlay");
            canvas->AddComponent<VE::Canvas>();
            office->bubbleLayer = UiObject("Bubble Layer", canvas)->get_transform();
            const mrt::Ref<Game::OfficeBubbleLayer> bubbles = mrt::New<Game::OfficeBubbleLayer>();
            bubbles->office = office;
            // Hands the layer to the registry, so that RefreshOverlays places its bubbles again
            // after a camera move. A view draws on the layer only once its own bubbleLayer is set
            // too.
            reg->pointBubbles = bubbles;
            return bubbles;
        }

        std::unique_ptr<FigureWorld> world;
        mrt::Ref<VE::GameObject> officeObject;
        mrt::Ref<Game::OfficeView> office;
        mrt::Ref<SteppedRegistry> reg;
    };

    TEST_F(ViewRegistryTest, ALookupWithoutCreatingMakesNothingAndTwoLookupsGiveOneSeatedView)
    {
        director->Company->officeLevel = 2;
        mrt::Ref<Game::Character> c = Member(3);
        // With true the registry reports null and leaves both its own list and the office's list
        // untouched, so callers can probe for a view without side effects.
        EXPECT_FALSE(reg->FindOrCreateView(c.Get(), true));
        EXPECT_EQ(reg->views->Count(), 0);
        EXPECT_EQ(office->staffViews->Count(), 0);

        const mrt::Ref<Game::CharacterView> view = ViewOf(c.Get());
        ASSERT_TRUE(view);
        EXPECT_EQ(ViewOf(c.Get()), view);
        EXPECT_EQ(reg->views->Count(), 1);
        ASSERT_EQ(office->staffViews->Count(), 1) << "a desk-3 member in an empty office is seated like any other";
        EXPECT_EQ((*office->staffViews)[0].Get(), view.Get());
        const VE::Vector3 desk = office->GetDeskPosition(2, 3);
        EXPECT_DOUBLE_EQ(view->localX, desk.x);
        EXPECT_DOUBLE_EQ(view->localY, desk.y);
    }

    // The rule has two parts and the table crosses them: desk 4 has attachments at level 2 but
    // none at level 1, while desk 3 at level 2 and desk 1 at level 4 have none although the level
    // is high enough.
    TEST_F(ViewRegistryTest, DesksTwoFourAndSixGetTheirAttachmentsFromTheSecondOfficeOn)
    {
        const struct
        {
            int32_t level;
            int32_t desk;
            bool attached;
        } cases[] = {{2, 4, true}, {1, 4, false}, {4, 6, true}, {3, 2, true}, {2, 3, false}, {4, 1, false}};
        for (const auto& c : cases)
        {
            director->Company->officeLevel = c.level;
            // The staff is not cleared between rows, so each member gets an id of its own from
            // level and desk: 24, 14, 46, 32, 23 and 41.
            mrt::Ref<Game::Character> member = Member(c.desk, std::to_string(c.level * 10 + c.desk).c_str());
            const mrt::Ref<Game::CharacterView> view = ViewOf(member.Get());
            EXPECT_EQ(bool(view->attachmentA), c.attached) << c.level << "/" << c.desk;
            EXPECT_EQ(bool(view->attachmentB), c.attached) << c.level << "/" << c.desk;
            if (c.attached)
            {
                // The two attachments share one object name, so comparing names could not tell
                // them apart; the pointers show that they are separate components.
                EXPECT_NE(view->attachmentA.Get(), view->attachmentB.Get());
                EXPECT_EQ(mrt::ToUtf8(mrt::As<VE::Component>(view->attachmentA)->get_gameObject()->get_name()),
                          mrt::ToUtf8(mrt::Str(Game::OfficeTexts::kAttachmentName)));
            }
        }
    }

    // An office with a free desk shows the spot at the lowest free number, whatever the order of
    // the staff list: desks 0, 2, 1 at level 2 give desk 3. The rows also fix where an office is
    // full: two members at level 1, five at level 2, seven at level 4. For a full office the desk
    // column is only a filler and is not compared.
    TEST_F(ViewRegistryTest, TheHireSpotShowsOverTheFirstFreeDeskOfAnOfficeWithRoom)
    {
        const struct
        {
            int32_t level;
            std::vector<int32_t> desks;
            bool shown;
            int32_t desk;
            int errors;
        } cases[] = {
            {1, {0, 1}, false, 0, 0},
            {3, {0, 1, 2, 3}, true, 4, 0},
            {2, {0, 1, 2, 3, 4}, false, 0, 0},
            {4, {0, 1, 2, 3, 4, 5, 6}, false, 0, 0},
            {4, {1, 2, 3, 4, 5, 6}, true, 0, 1},
            {2, {0, 2, 1}, true, 3, 0},
        };
        for (const auto& c : cases)
        {
            director->Company->staff->Clear();
            director->Company->officeLevel = c.level;
            for (int32_t desk : c.desks)
                Member(desk);
            // Both records are emptied after the members are made, so that only what CheckFreeDesk
            // itself logs and tells the panel is counted.
            lines.clear();
            reg->hireSpot.clear();
            reg->CheckFreeDesk();
            EXPECT_EQ(reg->hireSpotShown, c.shown) << c.level << " with " << c.desks.size();
            std::vector<std::string> told = {"hide"};
            if (c.shown)
            {
                EXPECT_EQ(reg->hireSpotDesk, c.desk) << c.level << " with " << c.desks.size();
                told.push_back("show " + std::to_string(c.level) + " " + std::to_string(c.desk));
            }
            EXPECT_EQ(reg->hireSpot, told) << "the panel's button is hidden first, then shown over the free desk";
            EXPECT_EQ(ErrorsOfTables(), c.errors) << c.level << " with " << c.desks.size();
        }
    }

    TEST_F(ViewRegistryTest, ARemovedCharacterLosesViewAndDeskAndTheHireSpotMovesBack)
    {
        director->Company->officeLevel = 2;
        Member(0, "founder");
        mrt::Ref<Game::Character> leaving = Member(1, "a");
        Member(2, "b");
        reg->EnsureStaffViews();
        ASSERT_EQ(reg->views->Count(), 3);
        reg->CheckFreeDesk();
        EXPECT_EQ(reg->hireSpotDesk, 3);
        const mrt::Ref<Game::CharacterView> view = ViewOf(leaving.Get());
        EXPECT_TRUE(office->GetDeskObject(2, 1)->get_activeSelf());

        // The member leaves the staff list before RemoveCharacter, because the free desk is sought
        // among the staff. With desks 0 and 2 left, the first free one is 1, so the spot moves
        // back from 3.
        director->Company->staff->Remove(leaving);
        reg->RemoveCharacter(leaving.Get());
        EXPECT_EQ(reg->views->Count(), 2);
        EXPECT_EQ(office->staffViews->Count(), 2);
        EXPECT_FALSE(view->IsAlive());
        EXPECT_FALSE(office->GetDeskObject(2, 1)->get_activeSelf());
        EXPECT_TRUE(reg->hireSpotShown);
        EXPECT_EQ(reg->hireSpotDesk, 1);
        // Asks with true, so the question cannot create the view it is looking for.
        EXPECT_FALSE(reg->FindOrCreateView(leaving.Get(), true));
    }

    // Removes a member from inside a callback of the tick that walks the views. The registry has
    // to keep the removed view alive until the walk is over; freeing it at once would pull it out
    // from under the running loop.
    TEST_F(ViewRegistryTest, ACharacterRemovedDuringTheTickKeepsHisViewUntilTheTickEnds)
    {
        director->Company->officeLevel = 2;
        const mrt::Ref<Game::Character> founder = Member(0, "founder");
        const mrt::Ref<Game::Character> leaving = Member(1, "a");
        reg->EnsureStaffViews();
        ASSERT_EQ(reg->views->Count(), 2);
        // A weak reference, so the test does not itself keep the view alive. With a strong one the
        // last check could never see it go.
        mrt::WeakRef<Game::CharacterView> gone(ViewOf(leaving.Get()));
        int32_t removals = 0;
        bool aliveAfterRemoval = false;
        ViewOf(founder.Get())->foregroundFigure->onClipEvent = Game::ClipEventCallback::FromCallable(
            [&](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&, bool, const mrt::Ref<Game::ClipNameList>&, const mrt::Ref<mrt::String>&) {
                // Only the first clip event does the removal. Later ones still raise the count, so
                // the check for exactly 1 below also shows that the tick gave no second event.
                if (removals++ > 0)
                    return;
                director->Company->staff->Remove(leaving);
                reg->RemoveCharacter(leaving.Get());
                aliveAfterRemoval = gone.IsAlive();
            });
        // The clip's length is not assumed: ticks of 100 ms go on until the event comes, for 2000
        // ticks or 200 seconds at most. The members' clock is set to the same time before each
        // tick, because they read it from the world's director.
        for (int i = 1; i <= 2000 && removals == 0; ++i)
        {
            world->director->now = 100.0 * i;
            reg->Tick(100);
        }
        ASSERT_EQ(removals, 1) << "the foreground loop came to its end";
        EXPECT_TRUE(aliveAfterRemoval);
        EXPECT_EQ(reg->views->Count(), 1);
        EXPECT_FALSE(gone.IsAlive()) << "nothing holds the view once the tick is done";
    }

    // The two seconds count from the start of the move and include the load. A load of 500 ms
    // leaves 1500 ms of waiting, so the rebuild comes at 2000; a load of 2500 ms has used up the
    // time already and the rebuild runs inside FinishLoad.
    TEST_F(ViewRegistryTest, AnOfficeMoveWaitsTwoSecondsInAllAndKeepsTheGamePausedUntilTheRebuild)
    {
        director->Company->officeLevel = 1;
        Member(0, "founder");
        mrt::Ref<Game::Character> worker = Member(1, "w");
        reg->EnsureStaffViews();
        const mrt::Ref<Game::CharacterView> before = ViewOf(worker.Get());
        before->bubble->SetSymbol(3);
        const mrt::Ref<ResultHost> host = mrt::New<ResultHost>();
        // The application root outlives this test, so its panel host is kept and put back at the
        // end.
        const mrt::Ref<Game::IPanelHost> savedPanels = Game::AppRoot::Get()->Panels;
        Game::AppRoot::Get()->Panels = host;

        const struct
        {
            double loadMs;
            double rebuildAfterLoadMs;
        } cases[] = {{500, 1500}, {2500, 0}};
        for (const auto& c : cases)
        {
            // Switches between levels 1 and 2, so both rows are true moves: the first goes up to
            // 2, the second back to 1. The symbol set once before the loop has to survive both.
            director->Company->officeLevel = director->Company->officeLevel == 1 ? 2 : 1;
            const mrt::Ref<Game::CharacterView> old = ViewOf(worker.Get());
            const int shows = host->result->shows;
            reg->StartOfficeMove();
            EXPECT_EQ(host->result->shows, shows + 1) << "the transition panel hides the office at once";
            EXPECT_FALSE(director->IsPausedBy(true)) << "the pause comes two frames later";
            // Only frames bring the pause, not the stepped clock: after one frame it is still
            // away, and by the third it is there. It has to be seen on before the load ends, or
            // its release at the rebuild would prove nothing.
            Frames(1);
            EXPECT_FALSE(director->IsPausedBy(true));
            Frames(2);
            EXPECT_TRUE(director->IsPausedBy(true));
            reg->Advance(c.loadMs);
            reg->FinishLoad();
            if (c.rebuildAfterLoadMs > 0)
            {
                EXPECT_EQ(ViewOf(worker.Get()), old) << "not rebuilt before the two seconds";
                EXPECT_EQ(host->result->hides, host->result->shows - 1) << "the panel stays until the rebuild";
                // Stops one millisecond early: 500 + 1499 = 1999 keeps the pause, and the last
                // millisecond reaches 2000 and runs the delayed step.
                reg->Advance(c.rebuildAfterLoadMs - 1);
                EXPECT_TRUE(director->IsPausedBy(true));
                reg->Advance(1);
            }
            EXPECT_FALSE(director->IsPausedBy(true)) << c.loadMs;
            const mrt::Ref<Game::CharacterView> after = ViewOf(worker.Get());
            EXPECT_NE(after, old) << "every view is made again";
            EXPECT_FALSE(old->IsAlive());
            EXPECT_EQ(after->bubble->GetSymbol(), 3) << "the symbol comes across";
            const VE::Vector3 desk = office->GetDeskPosition(director->Company->officeLevel, 1);
            EXPECT_DOUBLE_EQ(after->localX, desk.x);
            EXPECT_EQ(host->result->hides, host->result->shows) << "the rebuild hides the panel";
        }
        Game::AppRoot::Get()->Panels = savedPanels;
    }

    // Further requests during a move are merged: two of them leave one waiting move and one
    // warning, so two loads happen in all, not three.
    TEST_F(ViewRegistryTest, AMoveAskedForWhileOneRunsWaitsForItsRebuildWithOneWarning)
    {
        director->Company->officeLevel = 2;
        Member(0, "founder");
        reg->StartOfficeMove();
        lines.clear();
        reg->StartOfficeMove();
        reg->StartOfficeMove();
        int warnings = 0;
        for (const CategorizedLine& l : lines)
            warnings += l.level == LogLevel::Warning ? 1 : 0;
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(reg->loads, 1) << "no second load under a running one";
        reg->Advance(2500);
        // The 2500 ms are past the two seconds, so this one call finishes the load, rebuilds and
        // starts the waiting move, whose own completion now sits in pendingLoad for the next
        // FinishLoad.
        reg->FinishLoad();
        EXPECT_EQ(reg->loads, 2) << "the waiting move starts after the rebuild";
        EXPECT_TRUE(reg->moveRunning);
        reg->Advance(2500);
        reg->FinishLoad();
        EXPECT_FALSE(reg->moveRunning);
        EXPECT_EQ(reg->loads, 2);
        // No frame has run until here, so the pauses asked for by both moves are still due. They
        // must notice that their move is over, since no rebuild is left that would lift them.
        Frames(3);
        EXPECT_FALSE(director->IsPausedBy(true)) << "a pause due after its move ended stays away";
    }

    // Runs once with no company and once with a company whose staff list is null. Five operations
    // with one error each give 5, and StartOfficeMove must not leave its running flag set, which
    // would hold up later moves.
    TEST_F(ViewRegistryTest, WithoutACompanyOrItsStaffEachOperationLogsOnceAndReturns)
    {
        mrt::Ref<Game::Character> c = Member(1);
        const mrt::Ref<Game::Company> company = director->Company;
        for (int missing = 0; missing < 2; ++missing)
        {
            director->Company = missing == 0 ? nullptr : mrt::New<Game::Company>();
            if (director->Company)
                director->Company->staff = nullptr;
            lines.clear();
            EXPECT_FALSE(reg->FindOrCreateView(c.Get(), false));
            reg->CheckFreeDesk();
            reg->RemoveCharacter(c.Get());
            reg->RebuildViews();
            reg->StartOfficeMove();
            EXPECT_EQ(ErrorsOfTables(), 5) << missing;
            EXPECT_FALSE(reg->moveRunning);
        }
        // Puts the real company back, which TearDown uses without a null check.
        director->Company = company;
    }

    // The pick works through a collider on the figure, so the prefabs carry one. A hired member's
    // figure hangs under the anchor of its desk, the founder's under the staff container; the test
    // checks the parents to be sure each view answers with its own figure.
    TEST_F(ViewRegistryTest, EveryFigureTheOfficeShowsLetsATapPickItsMembersView)
    {
        for (int i = 0; i < 4; ++i)
            for (const auto& list : {office->figurePrefabs, office->staffFigurePrefabs})
            {
                mrt::Ref<VE::GameObject> prefab = NewGameObject("Figure prefab");
                prefab->AddComponent<VE::PolygonCollider2D>();
                list->Add(prefab);
            }
        office->staffContainer = NewGameObject("Staff");
        director->Company->officeLevel = 2;
        mrt::Ref<Game::Character> founder = Member(0, "founder");
        mrt::Ref<Game::Character> second = Member(2, "second");
        reg->EnsureStaffViews();
        const mrt::Ref<VE::Collider2D> atDesk = ViewOf(second.Get())->GetFigureCollider();
        ASSERT_TRUE(VE::Object::op_Implicit(atDesk));
        EXPECT_EQ(atDesk->get_transform()->get_parent().Get(), (*office->GetLayout(2)->deskAnchors)[2].Get())
            << "the collider of the figure at the member's desk";
        const mrt::Ref<VE::Collider2D> founders = ViewOf(founder.Get())->GetFigureCollider();
        ASSERT_TRUE(VE::Object::op_Implicit(founders));
        EXPECT_NE(founders.Get(), atDesk.Get());
        EXPECT_EQ(founders->get_transform()->get_parent().Get(), office->staffContainer->get_transform().Get());

        // A view made again finds the figure that stands.
        reg->RebuildViews();
        EXPECT_EQ(ViewOf(second.Get())->GetFigureCollider().Get(), atDesk.Get());
    }

    // An office move dresses the founder for the new office (his figure is
    // the level's own) while a hired member keeps his look, which follows his
    // place on the staff, not the office's level or his desk; no member ever
    // wears the founder's look.
    TEST_F(ViewRegistryTest, TheFounderDressesForEachOfficeAndTheStaffKeepTheirLooks)
    {
        for (int i = 0; i < 4; ++i)
            for (const auto& [list, kind] : {std::pair{office->figurePrefabs, "Founder "}, std::pair{office->staffFigurePrefabs, "Look "}})
            {
                // The founder's prefabs are numbered from 1, like the office levels, and the staff
                // looks from 0, like places on the staff. At level 2 the founder therefore wears
                // "Founder 2", and the second on the staff, at index 1, wears "Look 1".
                mrt::Ref<VE::GameObject> prefab = NewGameObject((kind + std::to_string(kind[0] == 'F' ? i + 1 : i)).c_str());
                prefab->AddComponent<VE::PolygonCollider2D>();
                list->Add(prefab);
            }
        office->staffContainer = NewGameObject("Staff");
        const auto lookOf = [&](const mrt::Ref<Game::Character>& member) {
            const mrt::Ref<VE::Collider2D> collider = ViewOf(member.Get())->GetFigureCollider();
            // Gives "none" when there is no figure, so a missing one shows up as a readable
            // mismatch instead of a null access.
            return VE::Object::op_Implicit(collider) ? collider->get_gameObject()->get_name()->ToUtf8() : std::string("none");
        };
        director->Company->officeLevel = 2;
        mrt::Ref<Game::Character> founder = Member(0, "founder");
        mrt::Ref<Game::Character> second = Member(2, "second");
        reg->EnsureStaffViews();
        EXPECT_EQ(lookOf(founder), "Founder 2(Clone)");
        EXPECT_EQ(lookOf(second), "Look 1(Clone)");
        for (const int level : {3, 4})
        {
            director->Company->officeLevel = level;
            // Moves the hired member to another desk along with each level change. If the look
            // followed the desk or the level, "Look 1" would not hold through both rounds.
            second->seat = level == 3 ? 4 : 1;
            reg->EnsureStaffViews();
            EXPECT_EQ(lookOf(founder), "Founder " + std::to_string(level) + "(Clone)") << "level " << level;
            EXPECT_EQ(lookOf(second), "Look 1(Clone)") << "level " << level;
        }
    }

    TEST_F(ViewRegistryTest, RefreshingTheOverlaysEveryFrameKeepsNoMemory)
    {
        director->Company->officeLevel = 4;
        Member(0, "founder");
        for (int32_t desk = 1; desk <= 6; ++desk)
            Member(desk, std::to_string(desk).c_str());
        reg->EnsureStaffViews();
        ASSERT_EQ(reg->views->Count(), 7);
        // Both side rooms open, their 26 workers with figures and bubbles.
        director->Company->progress->LabAOpen = true;
        director->Company->progress->LabBOpen = true;
        FurnishSideRoom(0);
        FurnishSideRoom(2);
        office->Refresh();
        reg->RebuildOfficeActors();
        ASSERT_EQ(reg->GetOfficeActors().size(), 26u);
        for (const auto& entry : reg->GetOfficeActors())
            ASSERT_TRUE(entry.figure && entry.bubble) << "worker " << entry.actor->Slot;
        // A staff point in flight, placed again with the rest.
        office->bubbleLayer = UiObject("Bubble Layer")->get_transform();
        const mrt::Ref<Game::OfficeBubbleLayer> bubbles = mrt::New<Game::OfficeBubbleLayer>();
        bubbles->office = office;
        reg->pointBubbles = bubbles;
        (*reg->views)[1]->bubbleLayer = bubbles;
        (*reg->views)[1]->ShowPointBubble(5, mrt::Str("tech"), 1200, 0);
        ASSERT_EQ(bubbles->get_BubblesInFlight(), 1);
        // One refresh before measuring, so that what is allocated once on first use does not count
        // as growth.
        reg->RefreshOverlays();
        // The heap figure is the process's, and worker threads may allocate
        // meanwhile: one round of frames without growth shows that a refresh keeps none.
        bool aRoundWithoutGrowth = false;
        for (int round = 0; round < 3 && !aRoundWithoutGrowth; ++round)
        {
            // A round is 200 refreshes and up to three are tried; one that ends at or below its
            // starting figure is enough. Game time stands still meanwhile, so the point stays in
            // flight and is placed at each refresh.
            const size_t before = HeapInUse();
            for (int frame = 0; frame < 200; ++frame)
                reg->RefreshOverlays();
            aRoundWithoutGrowth = HeapInUse() <= before;
        }
        EXPECT_TRUE(aRoundWithoutGrowth);
        EXPECT_EQ(reg->views->Count(), 7);
        EXPECT_EQ(office->staffViews->Count(), 7);
        Game::GameTimeScheduler::Running()->Clear();
        bubbles->Clear();
    }

    // The camera stopping in a side room introduces it, once per company.
    TEST_F(ViewRegistryTest, EachSideRoomIsAnnouncedTheFirstTimeTheCameraStopsInIt)
    {
        director->Company->officeLevel = 4;
        director->Company->progress = mrt::New<Game::CompanyProgress>();
        reg->roomAnnouncer = mrt::New<Game::MessageCatalog>();
        // The list may not exist before the first announcement, so a missing one counts as zero.
        const auto queued = [&] { return director->Company->scheduledNotifications ? director->Company->scheduledNotifications->Count() : 0; };
        reg->OnRoomChanged(1);
        reg->OnRoomChanged(mrt::Nullable<int32_t>());
        EXPECT_EQ(queued(), 0) << "the main room and no room announce nothing";
        reg->OnRoomChanged(2);
        ASSERT_EQ(queued(), 1);
        const Game::Notification& right = *(*director->Company->scheduledNotifications)[0];
        EXPECT_EQ(mrt::ToUtf8(right.header), "room_right_announce_header");
        EXPECT_DOUBLE_EQ(right.delay, 0.35);
        EXPECT_EQ(right.type, 10);
        EXPECT_TRUE(director->Company->progress->RightRoomAnnounced);
        EXPECT_FALSE(director->Company->progress->LeftRoomAnnounced);
        // The flag on the company's progress stops the repeat, not the message still waiting in
        // the queue, and each side room has a flag of its own: the right room's leaves the left
        // one free to be announced.
        reg->OnRoomChanged(2);
        EXPECT_EQ(queued(), 1) << "a second stop in the right room queues nothing";
        reg->OnRoomChanged(0);
        reg->OnRoomChanged(0);
        ASSERT_EQ(queued(), 2);
        EXPECT_EQ(mrt::ToUtf8((*director->Company->scheduledNotifications)[1]->header), "room_left_announce_header");
        EXPECT_TRUE(director->Company->progress->LeftRoomAnnounced);
    }

    // The list order and the ratio are separate things. Slots 3 and 7 on the left, and 5 and 7 on
    // the right, are moved to the end, yet a worker's ratio still goes by its slot: slot 5 stands
    // at index 4 and has the ratio of slot 5.
    TEST_F(ViewRegistryTest, TheSideRoomsListTheirHeldBackWorkersLastAndReadTheShareAtEachCall)
    {
        Game::Company& company = *director->Company;
        company.officeLevel = 4;
        Member(0, "founder");
        company.progress->LabAOpen = true;
        company.progress->LabBOpen = true;
        company.progress->LabABudgetShare = 0.5;
        reg->RebuildOfficeActors();
        const auto& actors = reg->GetOfficeActors();
        ASSERT_EQ(actors.size(), 26u);
        std::vector<int32_t> left, right;
        for (size_t i = 0; i < actors.size(); ++i)
            (i < 13 ? left : right).push_back(actors[i].actor->Slot);
        EXPECT_EQ(left, (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 3, 7}));
        EXPECT_EQ(right, (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 5, 7}));
        for (size_t i = 0; i < 13; ++i)
            EXPECT_EQ(actors[i].actor->LabKind, 0);
        // The founder holds no lab flag: the capacity is 3,000,000.
        const auto ratioOfLeft = [&](int32_t slot) {
            for (const auto& a : actors)
                if (a.actor->LabKind == 0 && a.actor->Slot == slot)
                    return a.ratio();
            // A value none of the checks expects, so a slot missing from the list fails the
            // comparison.
            return 99.0;
        };
        // Half of 3,000,000 is 1,500,000. Slot 0 needs 250,000, giving 1,500,000 / 250,000 = 6;
        // slot 5 needs exactly 1,500,000, giving 1; slot 6 needs 1,750,000 and falls short by a
        // seventh, giving -0.142857.
        EXPECT_DOUBLE_EQ(ratioOfLeft(0), 6.0);
        EXPECT_DOUBLE_EQ(ratioOfLeft(5), 1.0);
        EXPECT_NEAR(ratioOfLeft(6), -0.142857, 1e-6);
        company.progress->LabABudgetShare = 0;
        EXPECT_DOUBLE_EQ(ratioOfLeft(0), -4.0) << "the next call reads the new share";
        // The same workers again: the company's lists keep them.
        const mrt::Ref<Game::LabWorker> first = actors[0].actor;
        reg->RebuildOfficeActors();
        EXPECT_EQ(reg->GetOfficeActors()[0].actor, first);
        company.progress->LabBOpen = false;
        company.activityListB = nullptr;
        reg->RebuildOfficeActors();
        EXPECT_EQ(reg->GetOfficeActors().size(), 13u) << "a closed room has no workers in the office";
    }

    // A loaded headquarters with both labs open and a saved worker record:
    // the scene start's twelve steps in order, each seen by what the scene
    // holds when the display or the screens are called.
    TEST_F(ViewRegistryTest, TheSceneStartRunsItsStepsInOrder)
    {
        Game::Company& company = *director->Company;
        company.officeLevel = 4;
        company.progress->LabAOpen = true;
        company.progress->LabBOpen = true;
        Member(1, "a");
        Member(3, "b");
        auto saved = mrt::New<Game::LabWorkerData>();
        // This one record is the whole saved list of the left lab, and the scene start does not
        // fill it up to thirteen. The 14 workers in the expected steps are this one and the
        // thirteen of the right lab, which has no saved list.
        saved->LabKind = 0;
        saved->Slot = 4;
        saved->Activity = 0.75;
        company.activityListA = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
        company.activityListA->Add(saved);

        std::vector<std::string> steps;
        const mrt::Ref<DisplayHost> host = mrt::New<DisplayHost>();
        director->Ui = host;
        host->display->steps = &steps;
        host->display->scene = [&] {
            const mrt::Ref<Game::OfficeLayout> shown = office->GetLayout(4);
            return std::string(shown && shown->get_gameObject()->get_activeSelf() ? "office 4" : "no office") + ", views " +
                   std::to_string(reg->views->Count()) + ", workers " + std::to_string(reg->GetOfficeActors().size());
        };
        reg->steps = &steps;
        reg->InitScene();
        // Takes the host off the director again, as its display writes into a list that lives only
        // in this test.
        director->Ui = nullptr;

        // 1 restores the saved worker before anything is shown; 2 shows the
        // office before the display closes (3); 4 and 5 make the views and
        // list the workers before the display's counters (6) and project (7);
        // then the cards (8, 9), the main screen (11) and the status panels (12).
        EXPECT_EQ(steps, (std::vector<std::string>{"display closed [office 4, views 0, workers 0]",
                                                   "display counters [office 4, views 2, workers 14]",
                                                   "display project [office 4, views 2, workers 14]", "sales cards",
                                                   "main screen (forced)", "status panels"}));
        const mrt::Ref<Game::LabWorker> restored = mrt::As<Game::LabWorker>((*company.activityListA)[0]);
        ASSERT_TRUE(restored) << "the record became its worker";
        EXPECT_EQ(restored->Slot, 4);
        EXPECT_DOUBLE_EQ(restored->Activity, 0.75);
    }

    // Each listed worker of a side room stands at its workplace in the
    // room's look (two looks a room, in turn), hidden until the room's
    // budget brings it in; then it shows with its working symbol. A rebuild
    // takes the old figures away.
    TEST_F(ViewRegistryTest, TheSideRoomsWorkersStandAtTheirWorkplacesAndShowOnceBroughtIn)
    {
        Game::Company& company = *director->Company;
        company.officeLevel = 4;
        company.progress->LabAOpen = true;
        const mrt::Ref<Game::OfficeLayout> layout = office->GetLayout(4);
        const mrt::Ref<Game::OfficeRoom> lab = (*layout->rooms)[0];
        FurnishSideRoom(0);
        office->Refresh();
        reg->RebuildOfficeActors();
        const auto& actors = reg->GetOfficeActors();
        ASSERT_EQ(actors.size(), 13u);
        for (const auto& entry : actors)
        {
            SCOPED_TRACE(entry.actor->Slot);
            ASSERT_TRUE(entry.figure);
            const mrt::Ref<VE::Transform> seat = (*lab->seatAnchors)[entry.actor->Slot];
            EXPECT_EQ(entry.figure->get_transform()->get_parent(), seat);
            EXPECT_EQ(entry.figure->get_transform()->get_position(), seat->get_position());
            // Searching backwards from position 0 is a test for the beginning of the name, so
            // whatever is appended to a copied prefab's name does not matter. Even slots wear the
            // room's first look, odd ones the second.
            EXPECT_EQ(mrt::ToUtf8(entry.figure->get_name()).rfind(entry.actor->Slot % 2 == 0 ? "Coat A" : "Coat B", 0), 0u);
            EXPECT_FALSE(entry.figure->get_activeSelf()) << "not brought in yet";
        }

        Game::LabWorker& first = *actors[0].actor;
        // A small amount above zero is enough to show the figure. The values are only written to
        // the worker here; figure and bubble follow at UpdateOfficeActors.
        first.Visibility = 0.02;
        first.BubbleSymbol = 6;
        first.BarAlpha = 0.8f;
        reg->UpdateOfficeActors();
        EXPECT_TRUE(actors[0].figure->get_activeSelf());
        ASSERT_TRUE(actors[0].bubble);
        EXPECT_EQ(actors[0].bubble->GetSymbol(), 6) << "the working symbol";
        EXPECT_FALSE(actors[1].figure->get_activeSelf());
        EXPECT_EQ(actors[1].bubble->GetSymbol(), 0);

        reg->RebuildOfficeActors();
        // The old figures are only marked as destroyed until the frame ends. After it each
        // workplace must hold one figure, where a rebuild that forgot the old ones would leave
        // two.
        Frames(1);
        for (int32_t seat = 0; seat < 13; ++seat)
            EXPECT_EQ(CountAliveChildren((*lab->seatAnchors)[seat]), 1) << "one figure at workplace " << seat;
    }

    TEST_F(ViewRegistryTest, TheLabsWorkersLightTheirScreensAndTheirPointsRiseOverThemFromAPool)
    {
        Game::Company& company = *director->Company;
        company.officeLevel = 4;
        company.progress->LabAOpen = true;
        const mrt::Ref<Game::OfficeRoom> lab = (*office->GetLayout(4)->rooms)[0];
        for (int32_t seat = 1; seat < 13; ++seat)
        {
            const mrt::Ref<VE::GameObject> anchor = NewGameObject("Workplace");
            anchor->get_transform()->SetParent(lab->get_transform(), false);
            anchor->get_transform()->set_localPosition(VE::Vector3(static_cast<float>(seat), -1, 0));
            lab->seatAnchors->Add(anchor->get_transform());
        }
        // The left lab's screens: workplaces 0 and 2, with an empty marker holding 1's place.
        std::vector<mrt::Ref<VE::GameObject>> screens;
        // The list is read by workplace number, so the filler in the middle keeps "Screen 3" at
        // index 2. Without it the third workplace would find no screen and the second would light
        // the wrong one.
        for (const char* name : {"Screen 1", "No Screen", "Screen 3"})
        {
            screens.push_back(NewGameObject(name));
            screens.back()->SetActive(false);
            lab->slotElements->Add(screens.back());
        }
        const mrt::Ref<VE::GameObject> layer = UiObject("Bubble Layer");
        office->bubbleLayer = layer->get_transform();
        for (const char* look : {"Coat A", "Coat B", "Overall A", "Overall B"})
        {
            const mrt::Ref<VE::GameObject> prefab = NewGameObject(look);
            prefab->SetActive(false);
            office->labWorkerPrefabs->Add(prefab);
        }
        // The walking paths: workplace 0 of the left lab walks path 6, up
        // 4 and right 3; every other number is an empty path.
        for (int32_t i = 0; i < 33; ++i)
        {
            const mrt::Ref<VE::GameObject> path = NewGameObject("Path");
            if (i == 6)
                for (const VE::Vector3& at : {VE::Vector3(-20, -6, 0), VE::Vector3(-20, -2, 0), VE::Vector3(-23, -2, 0)})
                {
                    const mrt::Ref<VE::GameObject> point = NewGameObject("Waypoint");
                    point->get_transform()->SetParent(path->get_transform(), false);
                    point->get_transform()->set_position(at);
                }
            office->waypointPaths->Add(path->get_transform());
        }
        office->Refresh();
        reg->RebuildOfficeActors();
        const auto& actors = reg->GetOfficeActors();
        ASSERT_EQ(actors.size(), 13u);
        const mrt::Ref<Game::LabRooms> rooms = reg->GetLabRooms();

        // A worker walks its path as its activity brings it in; one whose
        // path the scene lacks stays at its workplace.
        Game::LabWorker& walker = *actors[0].actor;
        ASSERT_TRUE(walker.Walker);
        // Progress runs from 0 to 1 over the whole length of the path, not from waypoint to
        // waypoint. The path goes 4 up and 3 across, 7 in all, so 0.5 is 3.5 along it, still on
        // the first leg, at y = -6 + 3.5 = -2.5.
        walker.Visibility = 0.5;
        walker.Walker->Progress = 0.5;
        (*actors[1].actor).Visibility = 0.5;
        (*actors[1].actor).Walker->Progress = 0.5;
        reg->UpdateOfficeActors();
        EXPECT_EQ(actors[0].figure->get_transform()->get_position(), VE::Vector3(-20, -2.5f, 0)) << "half of the way of 7";
        EXPECT_EQ(actors[1].figure->get_transform()->get_position(), (*lab->seatAnchors)[1]->get_position());
        walker.Walker->Progress = 1;
        reg->UpdateOfficeActors();
        EXPECT_EQ(actors[0].figure->get_transform()->get_position(), VE::Vector3(-23, -2, 0)) << "at its workplace";
        for (const auto& entry : actors)
            EXPECT_EQ(entry.actor->Office.Get(), static_cast<Game::ILabOffice*>(rooms.Get())) << "worker " << entry.actor->Slot;

        // A worker all but in lights its screen; one leaving turns it off.
        Game::LabWorker& first = *actors[0].actor;
        ASSERT_EQ(first.Slot, 0);
        // The share steers whether the worker comes or goes: at 0.5 slot 0 has a ratio of 6, well
        // above zero, and at a share of 0 further down it has -4 and leaves.
        company.progress->LabABudgetShare = 0.5;
        first.Activity = 1;
        first.Visibility = 0.9;
        director->ElapsedGameMs = 1000;
        first.Update();
        director->ElapsedGameMs = 1100;
        first.Update();
        EXPECT_TRUE(screens[0]->get_activeSelf());
        EXPECT_FALSE(screens[2]->get_activeSelf());
        rooms->SetRoomElement(0, 2, true);
        EXPECT_TRUE(screens[2]->get_activeSelf());
        const int errorsBefore = ErrorsOfTables();
        // Workplace 7 lies past the end of the three screens, and room 2 has no screens at all.
        // Both requests must pass without an error, since workers there ask in the same way.
        rooms->SetRoomElement(0, 7, true);
        rooms->SetRoomElement(2, 0, true);
        EXPECT_EQ(ErrorsOfTables(), errorsBefore) << "a workplace without a screen and a room without screens are left alone";
        company.progress->LabABudgetShare = 0;
        first.Activity = 0;
        first.Visibility = 0.9;
        director->ElapsedGameMs = 1200;
        first.Update();
        EXPECT_FALSE(screens[0]->get_activeSelf());

        // A point beside workplace 2 (no camera: canvas and world points agree).
        const VE::Vector3 seat = (*lab->seatAnchors)[2]->get_position();
        Game::GameTimeScheduler::Running()->Clear();
        // The offsets are relative to the workplace: the icon starts 10 to the right and 5 down,
        // and rises from -5 to 100, a way of 105.
        rooms->ShowPointSymbol(mrt::Str(u"icon_points_lab"), 0, 2, 10, -5, 100);
        ASSERT_EQ(rooms->get_SymbolsMade(), 1);
        ASSERT_EQ(CountAliveChildren(layer->get_transform()), 1);
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(layer->get_transform()->GetChild(0));
        const mrt::Ref<VE::UI::Image> image = rect->get_gameObject()->GetComponent<VE::UI::Image>();
        EXPECT_NEAR(rect->get_anchoredPosition().x, seat.x + 10, 1e-4);
        EXPECT_NEAR(rect->get_anchoredPosition().y, seat.y + Game::LabRooms::kSymbolHeight - 5, 1e-4);
        EXPECT_EQ(rect->get_localScale().x, 0) << "it grows from nothing";
        EXPECT_EQ(image->get_color().a, 0);
        // The game's frames, 10 ms apart.
        const auto play = [](double ms) {
            // Steps whole frames of 10 ms, so play(150) is 15 updates. The small margin keeps
            // rounding in the sum from adding one more frame.
            for (double t = 0; t < ms - 1e-9; t += 10)
                Game::GameTimeScheduler::Update(10);
        };
        play(150);
        EXPECT_NEAR(image->get_color().a, 1, 1e-6) << "faded in";
        play(150);
        // Half its rise with the eased-out curve: three quarters of the way up.
        EXPECT_NEAR(rect->get_anchoredPosition().y, seat.y + Game::LabRooms::kSymbolHeight - 5 + 105 * 0.75, 1e-3);
        EXPECT_NEAR(rect->get_localScale().x, 1, 0.01) << "grown";
        EXPECT_NEAR(image->get_color().a, 1, 1e-6) << "held";
        // Together 150 + 150 + 290 is 590 ms, one frame before the end, so the icon is still on.
        // The next frame reaches 600, switches it off for reuse and leaves no sequence running.
        play(290);
        EXPECT_TRUE(rect->get_gameObject()->get_activeSelf());
        play(10);
        EXPECT_FALSE(rect->get_gameObject()->get_activeSelf()) << "done after 600 ms";
        EXPECT_EQ(Game::GameTimeScheduler::Running()->Count(), 0);

        // The next point takes the kept icon; two at once need two.
        rooms->ShowPointSymbol(mrt::Str(u"icon_points_lab"), 0, 0, 0, 0, 80);
        EXPECT_EQ(rooms->get_SymbolsMade(), 1);
        EXPECT_TRUE(rect->get_gameObject()->get_activeSelf());
        rooms->ShowPointSymbol(mrt::Str(u"icon_points_research"), 0, 1, 0, 0, 80);
        EXPECT_EQ(rooms->get_SymbolsMade(), 2);
        play(600);
        // A point starts each 400 ms and lasts 600 ms, so no more than two overlap, and the two
        // icons made above are enough for the twenty.
        for (int i = 0; i < 20; ++i)
        {
            rooms->ShowPointSymbol(mrt::Str(u"icon_points_lab"), 0, i % 13, 0, 0, 80);
            play(400);
        }
        EXPECT_EQ(rooms->get_SymbolsMade(), 2) << "a lab at work keeps only the icons in flight at once";
        rooms->Clear();
        Game::GameTimeScheduler::Running()->Clear();
    }

    // A staff member's points on the overlay: over the figure, in canvas
    // units through the office camera (orthographic, size 5, centred on the
    // world's origin on the 640 x 480 test screen: 48 canvas units a world
    // unit), drawn as its sequences step it, kept over the figure while the
    // camera moves as it rises, on the counter when it lands, and drawn with
    // icons used again.
    TEST_F(ViewRegistryTest, AStaffMembersPointsRiseOverTheFigureFollowItAndLandOnTheCounterWithPooledIcons)
    {
        const mrt::Ref<Game::OfficeBubbleLayer> bubbles = PointBubblesOverTheOffice();

        const mrt::Ref<Game::Character> member = Member(3);
        director->Company->staff->Add(member);
        const mrt::Ref<Game::CharacterView> view = ViewOf(member.Get());
        view->bubbleLayer = bubbles;
        const VE::Vector3 desk = office->GetDeskPosition(2, 3);
        // World to canvas: the centre of the 640 x 480 screen is (320, 240), and each world unit
        // adds 48. Horizontal and vertical share the scale, because the camera's size sets both.
        const float deskX = 320 + 48 * desk.x;
        const float deskY = 240 + 48 * desk.y;
        EXPECT_FLOAT_EQ(static_cast<float>(view->AnchorX()), deskX + 25) << "the figure's canvas point, to the right of its head";
        EXPECT_FLOAT_EQ(static_cast<float>(view->AnchorY()), deskY + 10);

        Game::GameTimeScheduler::Running()->Clear();
        // Does by hand what emitting does: the point is put on the member's pending list first,
        // then its bubble is shown under the same id. The point is paid into the project only when
        // the bubble lands.
        const auto emit = [&](int32_t id, const char* kind) {
            mrt::Ref<Game::PendingPoint> p = mrt::New<Game::PendingPoint>();
            p->pointId = id;
            p->kind = mrt::Str(kind);
            p->lifetime = 1200;
            member->pendingPoints->Add(p);
            view->ShowPointBubble(id, p->kind, 1200, 0);
        };
        const auto play = [](double ms) {
            for (double t = 0; t < ms - 1e-9; t += 10)
                Game::GameTimeScheduler::Update(10);
        };
        emit(7, "design");
        mrt::Ref<Game::PointBubbleSprite> sprite;
        ASSERT_TRUE(view->activeBubbles->TryGetValue(mrt::Str("design"), sprite));
        ASSERT_EQ(bubbles->get_IconsMade(), 1);
        ASSERT_EQ(CountAliveChildren(office->bubbleLayer), 1);
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(office->bubbleLayer->GetChild(0));
        const mrt::Ref<VE::UI::Image> image = rect->get_gameObject()->GetComponent<VE::UI::Image>();
        const float startX = static_cast<float>(sprite->x);
        const float startY = static_cast<float>(sprite->y);
        EXPECT_LE(std::abs(startX - (deskX + 25)), 10.0f) << "beside the anchor";
        EXPECT_LE(startY, deskY + 10) << "at or under the anchor";
        EXPECT_EQ(image->get_color().a, 0) << "unseen at first";

        // A life of 1200 ms is split into parts: faded in by 150, full size by 300, risen by 600,
        // then the flight to the counter until 1200. The play calls in this test stop at these
        // moments.
        play(150);
        EXPECT_NEAR(image->get_color().a, 1, 1e-6) << "faded in over an eighth of its life";
        EXPECT_NEAR(rect->get_anchoredPosition().x, startX, 1e-3);
        play(150);
        EXPECT_NEAR(rect->get_localScale().x, 1, 0.01) << "from 5 to its size over a quarter of its life";
        EXPECT_NEAR(rect->get_anchoredPosition().x, startX, 1e-3) << "the fade and the growth leave the place alone";
        const float risingY = rect->get_anchoredPosition().y;
        EXPECT_GT(risingY, startY + 40) << "rising";

        // The camera moves a unit to the right while the point rises: it
        // keeps over the figure, 48 canvas units to the left.
        office->cameraHolder->SetCameraPosition(1, 0);
        // Moving the camera alone does not move the bubble; the refresh places it again from the
        // figure's new canvas point. One world unit to the right puts it 48 units to the left and
        // leaves its height alone.
        reg->RefreshOverlays();
        EXPECT_NEAR(rect->get_anchoredPosition().x, startX - 48, 1e-3);
        EXPECT_NEAR(rect->get_anchoredPosition().y, risingY, 1e-3);
        play(300);
        EXPECT_NEAR(rect->get_anchoredPosition().x, startX - 48, 1e-3) << "risen, still over the figure";

        // Then it flies to the display's counter, letting go of the figure,
        // and lands on it after its lifetime.
        const mrt::Ref<Game::HeadlessPointsDisplay> display = mrt::New<Game::HeadlessPointsDisplay>();
        const float counterX = static_cast<float>(display->GetCounterX(mrt::Str("design")));
        const float counterY = static_cast<float>(display->GetCounterY(mrt::Str("design")));
        // Now 1190 ms have passed, one frame before landing: the icon is close to the counter and
        // still shown, and the point is not counted yet. The next 10 ms complete the life and add
        // it.
        play(590);
        // A frame short of the counter (the eased flight's last step is some 13 units).
        EXPECT_NEAR(rect->get_anchoredPosition().x, counterX, 15.0f);
        EXPECT_NEAR(rect->get_anchoredPosition().y, counterY, 15.0f);
        EXPECT_TRUE(rect->get_gameObject()->get_activeSelf());
        EXPECT_EQ(director->Company->currentProject->designPoints, 0);
        play(10);
        EXPECT_EQ(director->Company->currentProject->designPoints, 1) << "landed";
        EXPECT_FALSE(rect->get_gameObject()->get_activeSelf()) << "its icon kept for the next point";
        EXPECT_EQ(bubbles->get_BubblesInFlight(), 0);

        // Points 400 ms apart, each flying 1200 ms, keep three in the air.
        world->config->MergeBubbles = false;
        for (int32_t i = 0; i < 20; ++i)
        {
            emit(100 + i, i % 2 ? "tech" : "design");
            play(400);
        }
        EXPECT_EQ(bubbles->get_IconsMade(), 3) << "an office at work keeps only the icons in flight at once";
        play(1200);
        EXPECT_EQ(bubbles->get_BubblesInFlight(), 0);
        // The twenty points of the loop and the first one make 21, of which design and tech each
        // hold a part, as the kinds alternate.
        EXPECT_EQ(director->Company->currentProject->designPoints + director->Company->currentProject->techPoints, 21);
        bubbles->Clear();
        Game::GameTimeScheduler::Running()->Clear();
    }

    // The move's rebuild makes every figure again while points are in the
    // air over the office: the bubbles on their way fly on after the pause
    // and land once, and the new figures put up no second bubble for them;
    // so too with the points merged into one bubble per kind, and in the
    // office that draws no bubbles (their flights only keep time).
    TEST_F(ViewRegistryTest, PointsInTheAirDuringAnOfficeMoveFlyOnAndLandOnce)
    {
        struct Case
        {
            const char* what;
            bool merge;
            bool drawn;
        };
        for (const Case& c : {Case{"one bubble a point, drawn", false, true}, Case{"merged, drawn", true, true},
                              Case{"one bubble a point, undrawn", false, false}, Case{"merged, undrawn", true, false}})
        {
            SCOPED_TRACE(c.what);
            mrt::Ref<Game::IBubbleLayer> layer;
            mrt::Ref<Game::OfficeBubbleLayer> bubbles;
            if (c.drawn)
                layer = bubbles = PointBubblesOverTheOffice();
            else
            {
                director->Company->officeLevel = 2;
                layer = mrt::New<Game::HeadlessBubbleLayer>();
            }
            // Every view, the rebuilt ones too, draws on the office's layer.
            world->container->Rebind<Game::IBubbleLayer>().ToMethod([layer](const injection::InjectionContext&) { return mrt::Ref<mrt::Object>(layer); });
            const mrt::Ref<ResultHost> host = mrt::New<ResultHost>();
            const mrt::Ref<Game::IPanelHost> savedPanels = Game::AppRoot::Get()->Panels;
            Game::AppRoot::Get()->Panels = host;
            // The previous case's members and views are dropped first: with an empty staff the
            // rebuild leaves no view that still draws on the old layer.
            director->Company->staff->Clear();
            reg->RebuildViews();
            Member(0, "founder");
            const mrt::Ref<Game::Character> worker = Member(2, "w");
            reg->EnsureStaffViews();
            Game::GameTimeScheduler::Running()->Clear();
            const auto play = [](double ms) {
                for (double t = 0; t < ms - 1e-9; t += 10)
                    Game::GameTimeScheduler::Update(10);
            };
            Game::GameProject& game = *director->Company->currentProject;
            // The cases share one project, company and world, so the counters start from zero each
            // time; otherwise the second case would begin with the first one's points.
            game.designPoints = 0;
            director->Company->researchPoints = 0;
            world->director->bugsRemoved = 0;
            world->director->inFlight = 0;
            world->config->MergeBubbles = c.merge;
            worker->EmitPoints(mrt::Str(Game::Character::kDesignPoint), 2, 0);
            worker->EmitPoints(mrt::Str(Game::Character::kResearchPoint), 1, 0);
            worker->EmitPoints(mrt::Str(Game::Character::kBugFixedPoint), 1, 0);
            // Counted after emitting rather than fixed, because the number depends on merging:
            // apart, the 2 design, 1 research and 1 bug points make 4 bubbles, while merged points
            // of a kind share one.
            const int32_t flying = world->director->inFlight;
            ASSERT_GT(flying, 0);
            if (bubbles && !c.merge)
            {
                ASSERT_EQ(bubbles->get_BubblesInFlight(), 4);
            }
            const int32_t drawnFlying = bubbles ? bubbles->get_BubblesInFlight() : 0;
            // Puts the bubbles partway through their flight before the move starts, so the rebuild
            // meets them in the air.
            play(400);

            director->Company->officeLevel = 3;
            const mrt::Ref<Game::CharacterView> old = ViewOf(worker.Get());
            reg->StartOfficeMove();
            Frames(3);
            // Past the two seconds, so FinishLoad rebuilds within the call. Neither Advance nor
            // FinishLoad is game time for the bubbles, whose flight goes on only with the next
            // play.
            reg->Advance(2500);
            reg->FinishLoad();
            ASSERT_NE(ViewOf(worker.Get()), old) << "rebuilt";
            EXPECT_EQ(world->director->inFlight, flying) << "no second bubble for a point in the air";
            if (bubbles)
            {
                EXPECT_EQ(bubbles->get_BubblesInFlight(), drawnFlying) << "no second bubble drawn";
            }
            play(900);
            EXPECT_EQ(game.designPoints, 2) << "landed when they would have without the move";
            EXPECT_EQ(director->Company->researchPoints, 1);
            EXPECT_EQ(world->director->bugsRemoved, 1);
            // Long enough for any second bubble started by the rebuild to land as well, so
            // unchanged totals show that each point was paid once.
            play(2000);
            EXPECT_EQ(game.designPoints, 2) << "once";
            EXPECT_EQ(director->Company->researchPoints, 1);
            EXPECT_EQ(world->director->bugsRemoved, 1);
            EXPECT_EQ(worker->pendingPoints->Count(), 0);
            EXPECT_EQ(world->director->inFlight, 0);
            if (bubbles)
            {
                EXPECT_EQ(bubbles->get_BubblesInFlight(), 0);
            }
            Game::AppRoot::Get()->Panels = savedPanels;
            if (bubbles)
                bubbles->Clear();
            Game::GameTimeScheduler::Running()->Clear();
        }
    }

    // The office item an answer buys shows at once and stays through the
    // next rebuild, which shows it from the company's flag.
    TEST_F(ViewRegistryTest, TheBoughtOfficeItemShowsAtOnceAndStaysThroughARebuild)
    {
        director->Company->officeLevel = 3;
        office->GetLayout(3)->propAnchor3 = NewGameObject("Anchor 3")->get_transform();
        office->GetLayout(3)->propAnchor4 = NewGameObject("Anchor 4")->get_transform();
        office->midLevelPropA = NewGameObject("Item A")->get_transform();
        office->midLevelPropB = NewGameObject("Item B")->get_transform();
        const auto shown = [&] {
            return std::pair(office->midLevelPropA->get_gameObject()->get_activeSelf(), office->midLevelPropB->get_gameObject()->get_activeSelf());
        };
        office->Refresh();
        EXPECT_EQ(std::pair(false, false), shown()) << "not bought yet";

        director->Company->progress->OfficeItemBought = true;
        // The flag is set first: ShowEventItem shows the items now, and ResetOfficeView has only
        // the flag to go by when it sets up the office again.
        reg->ShowEventItem();
        EXPECT_EQ(std::pair(true, true), shown());
        reg->ResetOfficeView();
        EXPECT_EQ(std::pair(true, true), shown());
    }

    TEST_F(ViewRegistryTest, TheSignShowsTheOwnPlatformElseTheLatestShownOneButNeverTheFirstGames)
    {
        Game::Company& company = *director->Company;
        company.officeLevel = 4;
        company.week = 120;
        company.progress->LabAOpen = true;
        const auto platform = [](const char* id, bool own = false) {
            auto p = mrt::New<Game::Platform>();
            p->id = mrt::Str(id);
            p->IsCustom = own;
            return p;
        };
        const auto game = [&](const char* id) {
            auto g = mrt::New<Game::GameProject>();
            g->platforms = mrt::New<mrt::List<mrt::Ref<Game::Platform>>>();
            g->platforms->Add(platform(id));
            return g;
        };
        company.releasedGames = mrt::New<mrt::List<mrt::Ref<Game::GameProject>>>();
        company.releasedGames->Add(game("korvane_k8"));
        company.releasedGames->Add(game("pc"));
        company.releasedGames->Add(game("mobile_a"));
        company.currentProject = game("ostrand_grid");
        // The first released game is passed over even though it is on a platform the sign can
        // show, the next two are on platforms it does not show, and the project in development
        // brings no sign either. No sprite call at all is expected, not an empty one.
        reg->ShowSignPlatform();
        EXPECT_TRUE(reg->signs.empty()) << "only the first released game is on a shown platform";
        company.releasedGames->Add(game("halcyon_arc"));
        reg->ShowSignPlatform();
        EXPECT_EQ(reg->signs, (std::vector<std::string>{"icon:halcyon_arc@120"}));
        company.currentProject = game("brightmoor_nova");
        company.ownPlatforms = mrt::New<mrt::List<mrt::Ref<Game::Platform>>>();
        company.ownPlatforms->Add(platform("own_1", true));
        company.ownPlatforms->Add(platform("own_2", true));
        // The last entry is in the company's list but is not marked as custom, so the choice goes
        // back to "own_2", the last one that is. An own platform wins over the released game that
        // gave the sign before.
        company.ownPlatforms->Add(platform("licensed"));
        reg->signs.clear();
        reg->ShowSignPlatform();
        EXPECT_EQ(reg->signs, (std::vector<std::string>{"icon:own_2@120"})) << "the last own platform";
        company.progress->LabAOpen = false;
        reg->signs.clear();
        reg->ShowSignPlatform();
        EXPECT_TRUE(reg->signs.empty()) << "the sign changes only with the left room open";
    }

    // The thresholds rise in twelfths of the capacity: index i needs (i + 1) / 12 of it, so index
    // 0 needs 250,000 and index 5 needs 1,500,000. Index 12 needs 3,250,000, more than the whole
    // capacity, so a full share of 3,000,000 does not reach it.
    TEST(RoomActors, ThresholdsAndRatiosFollowTheRoomsAmount)
    {
        const int64_t capacity = 3000000;
        const double amount = 0.5 * static_cast<double>(capacity);
        EXPECT_EQ(ViewRegistry::RoomActorThreshold(capacity, 0), 250000);
        EXPECT_EQ(ViewRegistry::RoomActorThreshold(capacity, 5), 1500000);
        EXPECT_EQ(ViewRegistry::RoomActorThreshold(capacity, 12), 3250000);
        // At or above the threshold the ratio is amount over threshold, and exactly meeting it
        // gives 1. Below it the result is the shortfall as a negative part: (1,500,000 -
        // 1,750,000) / 1,750,000 = -0.142857. So the value jumps from 1 to below zero, and its
        // sign alone tells whether the worker is wanted.
        EXPECT_DOUBLE_EQ(ViewRegistry::RoomActorRatio(amount, capacity, 0), 6.0);
        EXPECT_DOUBLE_EQ(ViewRegistry::RoomActorRatio(amount, capacity, 5), 1.0);
        EXPECT_NEAR(ViewRegistry::RoomActorRatio(amount, capacity, 6), -0.142857, 1e-6);
        for (int32_t i = 0; i < ViewRegistry::kRoomActorCount; ++i)
            EXPECT_EQ(ViewRegistry::RoomActorRatio(0, capacity, i), -4.0) << i;
    }
}
