/*
 * Flies a notification icon between fixed points and checks its position, sound, label, pictures
 * and removal. The fixture builds one icon with seven category tags, a recording sound service and
 * a sprite source, then activates it so that it starts up fully wired. Tests place, move, open,
 * fill or dismiss the icon and advance the game with GameFrames, given a frame count and
 * milliseconds per frame. Timing checks bracket the expected moment: one look shortly before it
 * and one after it, so the exact landing frame does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/charts/Tests/ChartTestSupport.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/NotificationIcon.h"
#include "managed/engine/UI/UIModule.h"

namespace NotificationIconTestsFile
{
    using namespace ChartTest;
    using Game::NotificationIcon;

    // Keeps the names of the sounds in the order they were played; the two numeric arguments are
    // dropped.
    class OpenSound final : public Game::ISoundService
    {
        MRT_CLASS(OpenSound, Game::ISoundService)
    public:
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
        std::vector<std::string> played;
    };

    class NotificationIconTest : public ChartFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs for each test, but a function-local static is initialised once per
            // process, so the class is registered a single time. This has to come before the first
            // mrt::New of OpenSound below.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<OpenSound>("NotificationIconTests", "OpenSound");
                return true;
            }();
            (void)s_Registered;
            ChartFixture::SetUp();
            sound = mrt::New<OpenSound>();
            sprites = mrt::New<GameWidgetTest::SpritesById>();
            sprites->make = [] { return NewSprite(); };
            // The spawn point is at y 100 and the slot at y 0, so the icon's y falls from 100 to 0
            // during the flight. The differing x values, 0, 20 and 220, show which point the icon
            // has taken its column from.
            anchor = Point("Spawn", 0, 100);
            slotA = Point("SlotA", 20, 0);
            target = Point("Away", 220, 0);
            // Tags are made for categories 1 to 7, which leaves category 8 without one;
            // AMissingCategoryTagIsNamed relies on that gap.
            icon = MakeIcon(7);
        }
        mrt::Ref<VE::Transform> Point(const char* name, float x, float y)
        {
            const mrt::Ref<VE::GameObject> go = NewGameObject(name);
            go->get_transform()->set_position(VE::Vector3(x, y, 0));
            return go->get_transform();
        }
        mrt::Ref<NotificationIcon> MakeIcon(int tags)
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Icon");
            // A component added to an inactive object does not get its start-up messages until the
            // object is activated. Everything is assigned in between, so the icon never starts
            // with half of its references; the frame after activation lets the remaining start-up
            // work run.
            go->SetActive(false);
            const mrt::Ref<NotificationIcon> i = go->AddComponent<NotificationIcon>();
            i->sound = sound;
            i->sprites = sprites;
            i->canvasGroup = go->AddComponent<VE::CanvasGroup>();
            i->moving = go->get_transform();
            i->typeIcon = UiObject("Type", go)->AddComponent<VUI::Image>();
            i->customIconFrame = UiObject("Frame", go);
            i->customIcon = UiObject("Custom", i->customIconFrame)->AddComponent<VUI::Image>();
            for (int c = 1; c <= tags; ++c)
            {
                const mrt::Ref<Game::NotificationCategoryTag> tag = UiObject("Tag", go)->AddComponent<Game::NotificationCategoryTag>();
                tag->category = c;
                i->categoryTags->Add(tag);
            }
            go->SetActive(true);
            Frame();
            return i;
        }
        // Remaining height above slotA, which lies at y 0: 100 at the spawn point, 0 on arrival.
        float Y() const { return icon->moving->get_position().y; }

        mrt::Ref<OpenSound> sound;
        mrt::Ref<GameWidgetTest::SpritesById> sprites;
        mrt::Ref<VE::Transform> anchor, slotA, target;
        mrt::Ref<NotificationIcon> icon;
    };

    TEST_F(NotificationIconTest, AMissingCategoryTagIsNamed)
    {
        int lines = 0;
        // The error was logged while SetUp activated the icon, so the test only reads the log. The
        // rfind call with position 0 matches just those messages that begin with
        // "NotificationIcon".
        for (const LogLine& line : logged)
        {
            if (line.level == TallowinCommonCore::LogLevel::Error && line.text.rfind("NotificationIcon", 0) == 0)
            {
                ++lines;
                EXPECT_NE(line.text.find("category 8"), std::string::npos) << line.text;
            }
        }
        EXPECT_EQ(lines, 1);
    }

    // Placed at once it counts as opened: opening plays nothing, and a later
    // move up waits the re-slot delay.
    TEST_F(NotificationIconTest, AnIconPlacedAtOnceIsOpened)
    {
        icon->PlaceAt(anchor, slotA, true);
        EXPECT_TRUE(icon->opened);
        EXPECT_FLOAT_EQ(Y(), 0.0f);
        EXPECT_FLOAT_EQ(icon->moving->get_position().x, 20.0f);
        icon->Open();
        EXPECT_TRUE(sound->played.empty());

        // The new slot shares the column x 20 and lies at y -40, so only y can change.
        const mrt::Ref<VE::Transform> higher = Point("SlotB", 20, -40);
        icon->MoveToSlot(higher, icon->moving->get_position());
        // 15 frames of 16 ms are 240 ms, still inside the delay. With 40 more the total is 880 ms,
        // enough for both the delay and the move.
        GameFrames(15, 16);
        EXPECT_FLOAT_EQ(Y(), 0.0f) << "still waiting";
        GameFrames(40, 16);
        EXPECT_FLOAT_EQ(Y(), -40.0f);
    }

    // Half the way from spawn to slot takes half the flight.
    TEST_F(NotificationIconTest, AShortMoveTakesItsShareOfTheFlight)
    {
        icon->PlaceAt(anchor, slotA, false);
        // After 160 ms the icon is still falling, yet x is already 20: only the height is
        // animated. The 80 frames further down bring the total to 1440 ms, past the 1.2 s flight.
        GameFrames(10, 16);
        EXPECT_GT(Y(), 0.0f);
        EXPECT_FLOAT_EQ(icon->moving->get_position().x, 20.0f) << "the icon jumps to its slot's column";
        GameFrames(80, 16);
        EXPECT_FLOAT_EQ(Y(), 0.0f);

        const mrt::Ref<VE::Transform> spot = Point("Half", 20, 50);
        // With both numbers zero the icon reaches the spot within two frames. This sets up the
        // start at y 50, half of the 100 units between spawn and slot, hence 1.2 s * 50 / 100 =
        // 0.6 s for the move back. The icon was not placed at once and not opened, so no re-slot
        // delay is added.
        icon->MoveTo(spot, icon->moving->get_position(), 0, 0);
        GameFrames(2, 16);
        ASSERT_FLOAT_EQ(Y(), 50.0f);
        icon->MoveToSlot(slotA, icon->moving->get_position());
        // 0.6 s of game time: not there after 0.5 s, there after 0.7 s.
        GameFrames(31, 16);
        EXPECT_GT(Y(), 0.0f);
        GameFrames(13, 16);
        EXPECT_FLOAT_EQ(Y(), 0.0f);
    }

    TEST_F(NotificationIconTest, APausedGameHoldsTheIconMidFlight)
    {
        icon->PlaceAt(anchor, slotA, false);
        // 320 ms into the 1.2 s flight. The two asserts make sure the icon really is between its
        // end points, since a landed icon would pass the pause check for the wrong reason.
        GameFrames(20, 16);
        const float midway = Y();
        ASSERT_GT(midway, 0.0f);
        ASSERT_LT(midway, 100.0f);
        director().PauseGame(true);
        // 1.6 s of paused frames is longer than the whole flight, so an icon that ignored the
        // pause would have landed. The exact comparison allows not even a small drift.
        GameFrames(100, 16);
        EXPECT_EQ(Y(), midway);
        director().ResumeGame(true);
        GameFrames(5, 16);
        EXPECT_LT(Y(), midway);
        GameFrames(80, 16);
        EXPECT_FLOAT_EQ(Y(), 0.0f);
    }

    // At twice the speed the 1.2 s flight lands in 0.6 s of real time.
    TEST_F(NotificationIconTest, AFasterGameFliesFaster)
    {
        director().set_GameSpeed(2.0);
        icon->PlaceAt(anchor, slotA, false);
        // 32 frames are 512 ms real and 1.024 s of game time, short of 1.2 s. The next 8 make it
        // 640 ms real and 1.28 s of game time.
        GameFrames(32, 16);
        EXPECT_GT(Y(), 0.0f);
        GameFrames(8, 16);
        EXPECT_FLOAT_EQ(Y(), 0.0f);
    }

    TEST_F(NotificationIconTest, ADismissalRunsOnce)
    {
        int removed = 0;
        icon->removed = NotificationIcon::IconAction::FromCallable([&removed](mrt::Ref<NotificationIcon>) { ++removed; });
        icon->PlaceAt(anchor, slotA, true);
        // The second Dismiss comes 80 ms into the first. It must neither restart the movement nor
        // cause a second removed call, and the icon already lets clicks through while it leaves.
        icon->Dismiss(target);
        GameFrames(5, 16);
        icon->Dismiss(target);
        EXPECT_FALSE(icon->canvasGroup->get_blocksRaycasts());
        GameFrames(30, 16);
        EXPECT_EQ(removed, 1);
        EXPECT_FLOAT_EQ(icon->canvasGroup->get_alpha(), 0.0f);
        EXPECT_FLOAT_EQ(icon->moving->get_position().x, 220.0f);
    }

    TEST_F(NotificationIconTest, ACustomIconShowsInItsFrameElseTheTypeIcon)
    {
        // Without an icon name the sprite id is built from the type: type 3 looks up
        // "notification_type_3". The type picture is switched by its component's enabled flag, the
        // custom one by its frame's active flag.
        const mrt::Ref<Game::Notification> plain = mrt::New<Game::Notification>();
        plain->type = 3;
        icon->Fill(plain);
        EXPECT_FALSE(icon->customIconFrame->get_activeSelf());
        EXPECT_TRUE(icon->typeIcon->get_enabled());
        EXPECT_EQ(icon->typeIcon->get_sprite().Get(), mrt::As<VE::Sprite>(sprites->FindById(mrt::Str("notification_type_3"))).Get());

        const mrt::Ref<Game::Notification> custom = mrt::New<Game::Notification>();
        custom->icon = mrt::Str("award.png");
        custom->category = 2;
        icon->Fill(custom);
        EXPECT_TRUE(icon->customIconFrame->get_activeSelf());
        EXPECT_FALSE(icon->typeIcon->get_enabled());
        // Comparing pointers works because the sprite source returns the same sprite again for an
        // id it has already served.
        EXPECT_EQ(icon->customIcon->get_sprite().Get(), mrt::As<VE::Sprite>(sprites->FindById(mrt::Str("award.png"))).Get());
        for (const auto& tag : *icon->categoryTags)
            EXPECT_EQ(tag->get_gameObject()->get_activeSelf(), tag->category == 2) << tag->category;
    }

    TEST_F(NotificationIconTest, OpeningPlaysTheSoundAndShowsTheLabel)
    {
        // The fixture's icon has no label, so its object, group and text are attached here, before
        // Open shows them.
        icon->label = UiObject("Label", icon->get_gameObject());
        icon->labelGroup = icon->label->AddComponent<VE::CanvasGroup>();
        icon->labelTextComponent = UiObject("Text", icon->label)->AddComponent<MTX_CanvasText>();
        icon->labelText = mrt::Str("New hire");
        icon->Open();
        // The second Open finds the icon already opened, so the list of played sounds still has
        // one entry.
        icon->Open();
        EXPECT_EQ(sound->played, std::vector<std::string>{mrt::ToUtf8(mrt::Str(std::u16string_view(Game::DisplayTexts::kNotificationOpenSound)))});
        EXPECT_TRUE(icon->label->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(icon->labelTextComponent->get_Text()), "New hire");
        bool hidden = false;
        icon->HideLabel(mrt::Action<>::FromCallable([&hidden] { hidden = true; }));
        // 320 ms is enough for the label to go; by then the callback has run and the label object
        // is inactive.
        GameFrames(20, 16);
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(icon->label->get_activeSelf());
    }
}
