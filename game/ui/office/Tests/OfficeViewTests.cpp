/*
 * Runs an office view on a scene made in code and compares the scene, the camera and the
 * registry's notes with the company's level and progress. The fixture builds the office asleep; a
 * test fills in props and company values, calls Wake to start the view, then changes progress and
 * calls the view again. Most checks use the recording registry, whose desk calls return to the
 * view. Some later tests instead use the game's own ViewRegistry for skill glyphs and seated
 * figures, and the last one checks the drag panel without any view.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/flow/AppRootStartup.h"
#include "game/model/root/AchievementService.h"
#include "game/ui/office/ViewRegistry.h"
#include "game/ui/widgets/EffectHolder.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "game/model/staff/Character.h"
#include "game/ui/office/Tests/OfficeSceneSupport.h"
#include "managed/engine/ParticleSystem/ParticleSystem.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace OfficeViewTestsFile
{
    using namespace OfficeTest;
    using Game::OfficeLayout;
    using Game::OfficeView;

    class RecordingAchievements final : public Game::IAchievementService
    {
        MRT_CLASS(RecordingAchievements, Game::IAchievementService)
    public:
        bool Report(const mrt::Ref<mrt::String>& id) override
        {
            reported.push_back(mrt::ToUtf8(id));
            // Answers as though the report was accepted, so the caller has no failure to deal
            // with.
            return true;
        }
        std::vector<std::string> reported;
    };

    // A behaviour whose enabled flag the view switches.
    class RoomProp final : public VE::MonoBehaviour
    {
        MRT_CLASS(RoomProp, VE::MonoBehaviour)
    };

    // A modal panel that says whether it is shown.
    class ShownModal final : public mrt::Object, public Game::IModalView
    {
        MRT_CLASS(ShownModal, mrt::Object)
    public:
        bool shown = false;
        bool IsModalShown() override { return shown; }
    };

    // The director's achievement check, counted.
    class CountingChecks final : public Game::IAchievementManager
    {
        MRT_CLASS(CountingChecks, Game::IAchievementManager)
    public:
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Game::Company*) override
        {
            // Returning null means no achievement is newly met, so the count is the one trace a
            // check leaves.
            ++checks;
            return nullptr;
        }
        void Unlock(const mrt::Ref<mrt::Object>&) override {}
        int checks = 0;
    };

    class OfficeViewTest : public OfficeFixture
    {
    protected:
        void SetUp() override
        {
            // The classes are registered once for the process, ahead of the base SetUp and of any
            // test that creates them.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingAchievements>("GameTests", "RecordingAchievements");
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingChecks>("GameTests", "CountingChecks");
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RoomProp>("GameTests", "RoomProp");
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ShownModal>("GameTests", "ShownModal");
                return true;
            }();
            (void)s_Registered;
            OfficeFixture::SetUp();
        }
        // The view over four layouts in level order; the level-4 layout has
        // rooms at -10, 0 and 10, the others one room at 0. Asleep until Wake.
        mrt::Ref<OfficeView> View(std::vector<int32_t> levels = {1, 2, 3, 4})
        {
            viewObject = NewGameObject("Office");
            // The object is put to sleep before the view is added, so the view's Awake waits until
            // Wake. That leaves a test time to set fields and progress that Awake reads.
            viewObject->SetActive(false);
            mrt::Ref<OfficeView> view = viewObject->AddComponent<OfficeView>();
            view->director = director;
            view->viewRegistry = registry;
            // The view serves as its own host. With this field null it hides itself on waking,
            // which a test below relies on.
            view->hostBehaviour = view;
            // Closes the circle: the view calls the registry, and the registry's ShowDesk calls
            // this view.
            registry->view = view.Get();
            mrt::Ref<VE::GameObject> holderObject = NewGameObject("Camera");
            holder = holderObject->AddComponent<Game::CameraHolder>();
            holder->set_Camera(holderObject->AddComponent<VE::Camera>());
            view->cameraHolder = holder;
            int i = 0;
            for (int32_t level : levels)
            {
                // Named by place in the list, counting from 1, and not by level. With levels 1, 3,
                // 2, 4 the name 'Layout 2' belongs to the layout of level 3.
                const std::string name = "Layout " + std::to_string(++i);
                mrt::Ref<OfficeLayout> layout = level == 4 ? Layout(4, {-10, 0, 10}, name.c_str()) : Layout(level, {0}, name.c_str());
                layout->get_transform()->SetParent(viewObject->get_transform(), false);
                view->layouts->Add(layout);
            }
            // The camera's stops, one for each room index. Their x values match the rooms of the
            // level-4 layout, so room 2 means x = 10 in both.
            for (float x : {-10.0f, 0.0f, 10.0f})
            {
                mrt::Ref<VE::GameObject> anchor = NewGameObject("Room anchor");
                anchor->get_transform()->set_position(VE::Vector3(x, 0, 0));
                view->roomAnchors->Add(anchor->get_transform());
            }
            return view;
        }
        // The first activation runs the view's Awake, so whatever Awake should see has to be set
        // before this call.
        void Wake() { viewObject->SetActive(true); }
        // Hands back the object's transform as a plain component, enough for fields that just need
        // something attached to an object.
        mrt::Ref<VE::Component> Prop(const char* name) { return NewGameObject(name)->get_transform(); }

        mrt::Ref<VE::GameObject> viewObject;
        mrt::Ref<Game::CameraHolder> holder;
    };

    TEST_F(OfficeViewTest, AwakeReportsAWrongLayoutCountAndEachMisplacedLayoutAndTheSceneStillRuns)
    {
        // Three layouts are one short, and that single fault gives a single error.
        View({1, 2, 3});
        Wake();
        EXPECT_EQ(1, Errors());

        lines.clear();
        // A second office in the same test: viewObject, holder and the registry's link now belong
        // to it, so the Wake below starts this one.
        mrt::Ref<OfficeView> view = View({1, 3, 2, 4});
        Wake();
        // Places 2 and 3 hold each other's level, so each is reported, in list order.
        ASSERT_EQ(2, Errors());
        EXPECT_NE(std::string::npos, lines[0].text.find("'Layout 2'")) << lines[0].text;
        EXPECT_NE(std::string::npos, lines[1].text.find("'Layout 3'")) << lines[1].text;
        EXPECT_TRUE(view->GetLayout(1)->get_gameObject()->get_activeSelf()) << "the scene still shows the company's level";
        EXPECT_FALSE(view->GetLayout(2)->get_gameObject()->get_activeSelf());
    }

    TEST_F(OfficeViewTest, TheRoomFromTheScrollFractionAndItsHooksOnEveryCall)
    {
        mrt::Ref<OfficeView> view = View();
        Wake();
        Game::CompanyProgress& progress = *director->Company->progress;
        for (int32_t level : {1, 2, 3})
        {
            director->Company->officeLevel = level;
            // Both side rooms are open, so it is the level alone that holds the camera at room 1
            // for each fraction.
            progress.LabAOpen = progress.LabBOpen = true;
            for (float f : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
            {
                view->SetRoomFromScroll(f);
                EXPECT_EQ(1, progress.CameraStop.Value()) << level << " " << f;
            }
        }
        director->Company->officeLevel = 4;
        struct Case { bool left, right; float fraction; int32_t room; };
        // With both sides open, 0.1 gives room 0, 0.33 and 0.66 give room 1, and 0.9 gives room 2.
        // The first and last cases close the side the fraction points to, and the answer falls
        // back to room 1.
        for (const Case& c : {Case{false, true, 0.1f, 1}, Case{true, true, 0.1f, 0}, Case{true, true, 0.33f, 1}, Case{true, true, 0.66f, 1},
                              Case{true, true, 0.9f, 2}, Case{true, false, 0.9f, 1}})
        {
            progress.LabAOpen = c.left;
            progress.LabBOpen = c.right;
            // Cleared for each case, so the counts below belong to its two calls alone.
            registry->rooms.clear();
            registry->overlayRefreshes = 0;
            view->SetRoomFromScroll(c.fraction);
            // The same fraction again leaves the room as it is, yet the registry is told a second
            // time. MoveCameraToRoom differs: it reports a change and stays silent otherwise.
            view->SetRoomFromScroll(c.fraction);
            EXPECT_EQ(c.room, progress.CameraStop.Value()) << c.fraction;
            EXPECT_EQ((std::vector<int32_t>{c.room, c.room}), registry->rooms) << "changed or not";
            EXPECT_EQ(2, registry->overlayRefreshes);
        }
    }

    TEST_F(OfficeViewTest, MovingToNoRoomTargetsTheMainRoomAndTellsTheRegistryOnlyOfAChange)
    {
        mrt::Ref<OfficeView> view = View();
        director->Company->officeLevel = 4;
        Wake();
        // Drops what waking may have reported, so the list starts with the moves below.
        registry->rooms.clear();
        // With no current stop, the move to room 1 counts as a change and is reported.
        director->Company->progress->CameraStop = mrt::Nullable<int32_t>();
        view->MoveCameraToRoom(mrt::Nullable<int32_t>(), false);
        EXPECT_EQ(1, director->Company->progress->CameraStop.Value());
        EXPECT_EQ(std::vector<int32_t>{1}, registry->rooms);
        // Already in room 1, so nothing is added to the registry's list.
        view->MoveCameraToRoom(1, true);
        EXPECT_EQ(std::vector<int32_t>{1}, registry->rooms);
        view->MoveCameraToRoom(2, true);
        // The target is the x of room anchor 2, while the camera itself is still at 0.
        EXPECT_EQ(10.0f, holder->get_TargetX());
        EXPECT_EQ(0.0f, holder->GetCameraPosition().x) << "a smooth move leaves the camera to follow";
        // Not smooth, so the camera is at -10 at once, without a frame in between.
        view->MoveCameraToRoom(0, false);
        EXPECT_EQ(-10.0f, holder->GetCameraPosition().x);
        EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), registry->rooms);
    }

    TEST_F(OfficeViewTest, RefreshShowsTheCompanysLayoutItsDesksItsRoomsAndTheRightRoomIndicator)
    {
        // Seats are added out of order so that the check on desksShown proves they are shown by
        // ascending seat, not in list order.
        Staff(2);
        Staff(0);
        Staff(1);
        mrt::Ref<OfficeView> view = View();
        view->rightRoomIndicator = Prop("Indicator");
        director->Company->officeLevel = 4;
        director->Company->progress->LabBOpen = true;
        Wake();
        for (int32_t level = 1; level <= 4; ++level)
            EXPECT_EQ(level == 4, view->GetLayout(level)->get_gameObject()->get_activeSelf()) << level;
        EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), registry->desksShown);
        const mrt::Ref<OfficeLayout> layout = view->GetLayout(4);
        // Seat 0 was passed to the registry as well, but it stands for no desk, so desk object 0
        // stays hidden beside 1 and 2.
        for (int32_t desk = 0; desk <= 6; ++desk)
            EXPECT_EQ(desk == 1 || desk == 2, (*layout->deskObjects)[desk]->get_activeSelf()) << "desk " << desk;
        // The left room is closed because LabAOpen was not set, while the middle room is open
        // without any flag.
        EXPECT_FALSE((*layout->rooms)[0]->get_IsOpen());
        EXPECT_TRUE((*layout->rooms)[1]->get_IsOpen());
        EXPECT_TRUE((*layout->rooms)[2]->get_IsOpen());
        EXPECT_TRUE(view->rightRoomIndicator->get_gameObject()->get_activeSelf());
        float a = 0, b = 0;
        // The open rooms stand at 0 and 10, so the range is 0 - 2 = -2 to 10 + 2 = 12.
        ASSERT_TRUE(view->TryGetScrollRange(4, a, b));
        EXPECT_EQ(-2.0f, a);
        EXPECT_EQ(12.0f, b);

        director->Company->progress->LabBOpen = false;
        // Changing the flag alone moves nothing in the scene; Refresh reads the progress again and
        // closes the room.
        view->Refresh();
        EXPECT_FALSE(view->rightRoomIndicator->get_gameObject()->get_activeSelf());
        EXPECT_FALSE((*layout->rooms)[2]->get_IsOpen());
    }

    TEST_F(OfficeViewTest, PropsMoveToTheirAnchorsAndAPropWithoutAnAnchorIsHiddenWhereItIs)
    {
        mrt::Ref<OfficeView> view = View();
        mrt::Ref<VE::GameObject> shelf = NewGameObject("Shelf");
        view->midLevelPropA = Prop("Prop A");
        // Given a parent of its own, so the test can tell that a prop without an anchor is hidden
        // but not moved.
        view->midLevelPropA->get_transform()->SetParent(shelf->get_transform(), false);
        view->buildingAnimator = Prop("Building");
        const mrt::Ref<OfficeLayout> layout = view->GetLayout(1);
        layout->propAnchor1 = NewGameObject("Anchor 1")->get_transform();
        layout->propAnchor1->set_position(VE::Vector3(3, 4, 0));
        // A scale other than 1, to show that taking the anchor's place also resets the prop's
        // size.
        view->buildingAnimator->get_transform()->set_localScale(VE::Vector3(2, 2, 2));
        Wake();
        EXPECT_FALSE(view->midLevelPropA->get_gameObject()->get_activeSelf());
        EXPECT_EQ(shelf->get_transform(), view->midLevelPropA->get_transform()->get_parent());
        EXPECT_EQ(layout->propAnchor1, view->buildingAnimator->get_transform()->get_parent());
        EXPECT_EQ(VE::Vector3(3, 4, 0), view->buildingAnimator->get_transform()->get_position());
        EXPECT_EQ(VE::Vector3(1, 1, 1), view->buildingAnimator->get_transform()->get_localScale());
    }

    TEST_F(OfficeViewTest, ADeskNumberOfZeroLeavesEveryDeskAlone)
    {
        mrt::Ref<OfficeView> view = View();
        Wake();
        const mrt::Ref<OfficeLayout> layout = view->GetLayout(1);
        // Hidden first, because a desk that ShowDesk switched on would otherwise not stand out.
        layout->HideAllDesks();
        view->ShowDesk(Staff(0).Get());
        for (const auto& desk : *layout->deskObjects)
            EXPECT_FALSE(desk->get_activeSelf());
        // Zero means no desk and is not a bad index, so nothing is logged, unlike for -1 or 7 in
        // the layout.
        EXPECT_EQ(0, Errors());
    }

    TEST_F(OfficeViewTest, TheCelebrationReportsItsAchievementFiveSecondsLaterOnce)
    {
        mrt::Ref<OfficeView> view = View();
        mrt::Ref<RecordingAchievements> achievements = mrt::New<RecordingAchievements>();
        view->achievements = achievements;
        mrt::Ref<CountingChecks> checks = mrt::New<CountingChecks>();
        director->Achievements = checks;
        Wake();
        view->PlayCelebration();
        // 49 frames of 0.1 seconds make 4.9, just short of the five. Stopping there keeps the
        // rounding of many added tenths away from the limit.
        for (int i = 0; i < 49; ++i)
            TimedFrame(0.1);
        EXPECT_TRUE(achievements->reported.empty());
        EXPECT_EQ(0, checks->checks);
        // Twenty more frames reach 6.9 seconds, well past the limit, so a second report would have
        // had time to show up.
        for (int i = 0; i < 20; ++i)
            TimedFrame(0.1);
        EXPECT_EQ(std::vector<std::string>{"office_secret"}, achievements->reported);
        EXPECT_EQ(1, checks->checks);
    }

    // The effect plays the holder's particles with their children; a holder
    // without a live system, or no holder, plays nothing.
    TEST_F(OfficeViewTest, TheEffectPlaysTheHoldersParticlesWithTheirChildren)
    {
        mrt::Ref<OfficeView> view = View();
        // No holder is set yet. This call and the next, with a holder that has no particles, pass
        // by returning normally.
        view->PlayEffect();
        mrt::Ref<VE::GameObject> effects = NewGameObject("Effects");
        // This effect holder hides the fixture's camera holder of the same name for the rest of
        // the test.
        mrt::Ref<Game::EffectHolder> holder = effects->AddComponent<Game::EffectHolder>();
        view->effectHolder = effects->get_transform();
        view->PlayEffect();
        mrt::Ref<VE::ParticleSystem> outer = effects->AddComponent<VE::ParticleSystem>();
        mrt::Ref<VE::GameObject> child = NewGameObject("Sparks");
        child->get_transform()->SetParent(effects->get_transform(), false);
        mrt::Ref<VE::ParticleSystem> inner = child->AddComponent<VE::ParticleSystem>();
        const auto playing = [](const mrt::Ref<VE::ParticleSystem>& system) {
            // Whether a system plays is read from the native object behind the managed one.
            return static_cast<::ParticleSystem*>(static_cast<::Object*>(system->GetCachedPtr()))->IsPlaying();
        };
        for (const auto& system : {outer, inner})
        {
            auto* native = static_cast<::ParticleSystem*>(static_cast<::Object*>(system->GetCachedPtr()));
            // Both systems are stopped completely first. A system that was already playing would
            // let the checks below pass without PlayEffect doing anything.
            native->StopEmitting(true);
            native->FinishStop();
        }
        ASSERT_FALSE(playing(outer) || playing(inner));
        holder->particles = outer;
        view->PlayEffect();
        EXPECT_TRUE(playing(outer));
        EXPECT_TRUE(playing(inner)) << "with its children";
        // The holder still refers to the destroyed system, so the reference is not null although
        // nothing live is behind it. The last call has to get through that case.
        VE::Object::DestroyImmediate(outer);
        view->PlayEffect();
    }

    TEST_F(OfficeViewTest, WithoutAHostTheViewHidesItself)
    {
        mrt::Ref<OfficeView> view = View();
        view->hostBehaviour = nullptr;
        // Activating the object runs Awake, and Awake switches the same object off again.
        Wake();
        EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(registry->desksShown.empty());
    }
}

namespace OfficeViewTestsFile
{
    // A staff view whose figure is a polygon collider.
    class BoxFigureView final : public Game::ICharacterView
    {
        MRT_CLASS(BoxFigureView, Game::ICharacterView)
    public:
        // The collider field has the derived type; the interface hands it out as its base, which
        // is what the tap test asks for.
        mrt::Ref<VE::Collider2D> GetFigureCollider() override { return collider; }
        mrt::Ref<VE::PolygonCollider2D> collider;
    };

    TEST_F(OfficeViewTest, ATapPicksTheStaffViewUnderItAndTheEarlierOfTwoOverlapping)
    {
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<BoxFigureView>("GameTests", "BoxFigureView");
            return true;
        }();
        (void)s_Registered;
        mrt::Ref<OfficeView> view = View();
        Wake();
        // An orthographic camera of size 5 at (0, 0) on a 640 x 480 screen:
        // the screen's centre is the world's origin, 48 pixels a unit.
        mrt::Ref<VE::Camera> camera = holder->get_Camera();
        camera->set_orthographic(true);
        // Size 5 is half the visible height, so 10 units fill 480 pixels and one unit is 48. The
        // centre is pixel (320, 240).
        camera->set_orthographicSize(5);
        holder->SetCameraPosition(0, 0);
        auto figure = [&](float x) {
            mrt::Ref<BoxFigureView> v = mrt::New<BoxFigureView>();
            mrt::Ref<VE::GameObject> go = NewGameObject("Figure");
            go->get_transform()->set_position(VE::Vector3(x, 0, 0));
            v->collider = go->AddComponent<VE::PolygonCollider2D>();
            // A square of two units around the figure's position, so a figure at x covers x - 1 to
            // x + 1.
            mrt::Ref<mrt::Array<VE::Vector2>> square = mrt::Array<VE::Vector2>::From({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
            v->collider->set_points(square);
            // The order of this list decides between overlapping figures, so the one made first
            // wins.
            view->staffViews->Add(v);
            return v;
        };
        mrt::Ref<BoxFigureView> first = figure(0);
        // Covers 0.5 to 2.5, while the first covers -1 to 1; they share the strip from 0.5 to 1.
        mrt::Ref<BoxFigureView> second = figure(1.5f);
        EXPECT_EQ(first.Get(), view->StaffViewAt(320 + 48, 240, 10).Get()) << "both figures hold x = 1";
        // 110 pixels right of the centre is 110 / 48, about 2.3 units, which lies in the second
        // figure alone.
        EXPECT_EQ(second.Get(), view->StaffViewAt(320 + 110, 240, 10).Get());
        // Pixel 20 is 300 left of the centre, x = -6.25, outside both figures, so the answer is
        // null.
        EXPECT_FALSE(view->StaffViewAt(20, 20, 10));
    }
}

namespace OfficeViewTestsFile
{
    TEST_F(OfficeViewTest, RoomPropsFollowTheCurrentRoomAndMidLevelPropsTheOfficeItem)
    {
        mrt::Ref<OfficeView> view = View();
        view->leftRoomPropA = NewGameObject("Left A")->AddComponent<RoomProp>();
        view->rightRoomPropB = NewGameObject("Right B")->AddComponent<RoomProp>();
        view->midLevelPropA = Prop("Mid A");
        view->midLevelPropB = Prop("Mid B");
        Game::CompanyProgress& progress = *director->Company->progress;
        director->Company->officeLevel = 4;
        progress.LabAOpen = true;
        // The stop and the open left room are set before waking, so the office starts in room 0.
        progress.CameraStop = 0;
        Wake();
        EXPECT_TRUE(view->leftRoomPropA->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(view->rightRoomPropB->get_gameObject()->get_activeSelf()) << "hidden at wake";
        EXPECT_FALSE(view->midLevelPropA->get_gameObject()->get_activeSelf()) << "no anchor in the level-4 layout";
        Frame();
        // Two switches are involved: the object's active state, checked at wake, and the
        // behaviour's enabled flag, checked after a frame.
        EXPECT_TRUE(view->leftRoomPropA->get_enabled());
        // The right room is still closed, so this gives room 1. The same fraction gives room 2
        // once LabBOpen is set.
        view->SetRoomFromScroll(0.9f);
        progress.LabBOpen = true;
        view->SetRoomFromScroll(0.9f);
        Frame();
        EXPECT_FALSE(view->leftRoomPropA->get_enabled());
        EXPECT_TRUE(view->rightRoomPropB->get_enabled());

        // The office item shows the mid-level props at levels 2 and 3 only.
        for (int32_t level : {2, 3, 4})
        {
            director->Company->officeLevel = level;
            // Level 4 gets both anchors too. Its props are then hidden by the rule for the level
            // and not for want of an anchor.
            view->GetLayout(level)->propAnchor3 = NewGameObject("Anchor 3")->get_transform();
            view->GetLayout(level)->propAnchor4 = NewGameObject("Anchor 4")->get_transform();
            progress.OfficeItemBought = true;
            view->Refresh();
            EXPECT_EQ(level != 4, view->midLevelPropA->get_gameObject()->get_activeSelf()) << level;
            EXPECT_EQ(level != 4, view->midLevelPropB->get_gameObject()->get_activeSelf()) << level;
        }
    }

    // A skill gain's popup shows the glyph the staff card shows beside the
    // same skill, from the scene's sprites; other kinds and a scene without
    // sprites show none.
    TEST_F(OfficeViewTest, ASkillGainsStyleIsTheSkillsGlyphOfTheScenesSprites)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject("Lookup");
        // The object sleeps while its lists are filled, so the lookup is complete when it wakes.
        go->SetActive(false);
        const mrt::Ref<Game::GameAssetLookup> lookup = go->AddComponent<Game::GameAssetLookup>();
        std::map<std::string, mrt::Ref<VE::Sprite>> glyphs;
        for (const char* name : {"stat_icon_design", "stat_icon_tech", "category_icon_11", "stat_icon_speed"})
        {
            const mrt::Ref<VE::Sprite> sprite = NewSprite();
            sprite->set_name(mrt::Str(name));
            glyphs[name] = sprite;
            // Ids and sprites are filled in step, so the same index in both lists belongs to one
            // glyph.
            lookup->ids->Add(mrt::Str(name));
            lookup->sprites->Add(sprite);
        }
        go->SetActive(true);
        auto office = mrt::New<Game::ViewRegistry>();
        const std::pair<const char16_t*, const char*> cases[] = {{Game::Character::kDesignPoint, "stat_icon_design"},
                                                                 {Game::Character::kTechPoint, "stat_icon_tech"},
                                                                 {Game::Character::kResearchPoint, "category_icon_11"},
                                                                 {Game::Character::kSpeedPoint, "stat_icon_speed"},
                                                                 {Game::Character::kBugPoint, nullptr}};
        for (const auto& [kind, glyph] : cases)
        {
            const mrt::Ref<mrt::Object> style = office->GetSkillGainStyle(mrt::Str(kind));
            EXPECT_EQ(style.Get(), glyph ? static_cast<mrt::Object*>(glyphs[glyph].Get()) : nullptr) << mrt::String::New(kind)->ToUtf8();
        }
        // Once the sprites' owner is gone, the same registry has to answer null for a kind it
        // answered a moment ago.
        VE::Object::DestroyImmediate(go);
        EXPECT_FALSE(office->GetSkillGainStyle(mrt::Str(Game::Character::kTechPoint)));
    }

    TEST_F(OfficeViewTest, TheWindowedRegistrySeatsOneFigureAtEachHeldDeskAndTheFounderOncePerLevel)
    {
        mrt::Ref<OfficeView> view = View();
        for (int i = 0; i < 4; ++i)
        {
            view->figurePrefabs->Add(NewGameObject("Founder prefab"));
            view->staffFigurePrefabs->Add(NewGameObject("Figure prefab"));
        }
        view->staffContainer = NewGameObject("Staff");
        director->Company->officeLevel = 1;
        // The office wakes before any staff exist, so the figures counted below come from the
        // ShowFigures calls.
        Wake();
        // The founder, with seat 0; the member made next holds desk 2.
        Staff(0);
        mrt::Ref<Game::Character> member = Staff(2);
        // The game's own registry, linked to the view by hand; the view itself keeps reporting to
        // the recording one.
        auto office = mrt::New<Game::ViewRegistry>();
        office->office = view;
        const auto figuresAt = [&](int32_t level) {
            std::vector<int32_t> counts;
            const mrt::Ref<Game::OfficeLayout> layout = view->GetLayout(level);
            for (const mrt::Ref<VE::Transform>& anchor : *layout->deskAnchors)
                counts.push_back(anchor->get_childCount());
            return counts;
        };

        // Called twice so that a figure added again would show up as a 2.
        office->ShowFigures();
        office->ShowFigures();
        EXPECT_EQ(figuresAt(1), (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 0})) << "the founder holds no desk; a second call adds nothing";
        // The founder's figure stands in the staff container, since no desk anchor is his.
        EXPECT_EQ(view->staffContainer->get_transform()->get_childCount(), 1) << "the founder's figure";

        office->ShowDesk(member.Get());
        EXPECT_TRUE(view->GetDeskObject(1, 2)->get_activeSelf());
        EXPECT_FALSE(view->GetDeskObject(1, 3)->get_activeSelf());

        // A move to level 2: the founder's figure is made for the new level, the member's at his desk there.
        director->Company->officeLevel = 2;
        // Level 2 has anchors of its own, empty until now, so the 1 at desk 2 is a figure placed
        // by this call.
        office->ShowFigures();
        EXPECT_EQ(figuresAt(2), (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 0}));
    }

    TEST_F(OfficeViewTest, TheOfficeDragsOnlyWhileAGameRunsAndNoModalPanelIsShown)
    {
        auto host = mrt::New<Game::RootPanelHost>();
        auto modal = mrt::New<ShownModal>();
        // Registered under its type, which is how the drag panel gets to see the modal through the
        // host.
        host->Register(modal, mrt::TypeOf<ShownModal>::Get());
        auto panel = mrt::New<Game::OfficeDragPanel>();
        panel->panels = host;
        EXPECT_FALSE(panel->IsVisible()) << "no director";
        // A new director without a company, so the next check covers the step between no director
        // and a running game.
        panel->director = mrt::New<Game::GameDirector>();
        EXPECT_FALSE(panel->IsVisible()) << "no company";
        panel->director = director;
        EXPECT_TRUE(panel->IsVisible());
        // The flag is changed without registering again, so the panel has to ask the modal on each
        // call.
        modal->shown = true;
        EXPECT_FALSE(panel->IsVisible());
        // Asked while the modal is still shown, so a visible modal does not count as an open list.
        EXPECT_FALSE(panel->HasOpenList());
    }
}
