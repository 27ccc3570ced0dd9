/*
 * Builds office layouts with the shared fixture and checks the numbers and scene changes they give
 * back: scroll range, desk and seat positions, the sign, and the camera size. The expected values
 * follow from how the fixture's Layout places things, with desk i at x = i, y = 1 and rooms at the
 * given x and y = 0.5. Bad indices are judged by the captured log lines as well as by the returned
 * value, so tests clear those lines before the calls they count. A recording sprite lookup shows
 * when a sprite was asked for.
 */
#include <gtest/gtest.h>

#include "game/ui/office/Tests/OfficeSceneSupport.h"
#include "game/ui/GameUiController.h"
#include "managed/engine/Graphics/Sprite.h"

namespace OfficeLayoutTestsFile
{
    using namespace OfficeTest;
    using Game::OfficeLayout;

    // Sprites by file name, with the names asked for.
    class NamedSprites final : public Game::ISpriteLookup
    {
        MRT_CLASS(NamedSprites, Game::ISpriteLookup)
    public:
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>&) override { return nullptr; }
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& name) override
        {
            // The name is noted but does not steer the answer: the same sprite comes back for each
            // name, or null while none is set.
            asked.push_back(mrt::ToUtf8(name));
            return sprite;
        }
        mrt::Ref<mrt::Object> DefaultSpriteA() override { return nullptr; }
        mrt::Ref<mrt::Object> DefaultSpriteB() override { return nullptr; }
        mrt::Ref<VE::Sprite> sprite;
        std::vector<std::string> asked;
    };

    class OfficeLayoutTest : public OfficeFixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<NamedSprites>("GameTests", "NamedSprites");
                return true;
            }();
            (void)s_Registered;
            OfficeFixture::SetUp();
        }
    };

    TEST_F(OfficeLayoutTest, ADefaultLayoutIsLevelOneWithBothCameraSizesSix)
    {
        mrt::Ref<OfficeLayout> layout = NewGameObject("Layout")->AddComponent<OfficeLayout>();
        EXPECT_EQ(1, layout->get_Level());
        EXPECT_EQ(6.0f, layout->phoneCameraSize);
        EXPECT_EQ(6.0f, layout->tabletCameraSize);
    }

    TEST_F(OfficeLayoutTest, TheScrollRangeRunsFromTheFirstToTheLastOpenRoomWithTwoUnitsEachSide)
    {
        mrt::Ref<OfficeLayout> layout = Layout(4, {0, 10, 20});
        // With no room open there is nothing to span, so both ends are zero rather than two units
        // around some room.
        EXPECT_EQ(0.0f, layout->GetScrollMin().x);
        EXPECT_EQ(0.0f, layout->GetScrollMin().y);
        EXPECT_EQ(0.0f, layout->GetScrollMax().x);
        EXPECT_EQ(0, layout->CountOpenRooms());

        layout->SetRoomOpen(1, true);
        // One open room gives both ends: it stands at x = 10, so the range is 10 - 2 = 8 to 10 + 2
        // = 12. The y value is the room's own 0.5.
        EXPECT_EQ(8.0f, layout->GetScrollMin().x);
        EXPECT_EQ(12.0f, layout->GetScrollMax().x);
        EXPECT_EQ(0.5f, layout->GetScrollMax().y);
        // The cover is the reverse of the open flag: shown over closed room 0, hidden once room 1
        // is open.
        EXPECT_TRUE((*layout->rooms)[0]->closedCover->get_activeSelf());
        EXPECT_FALSE((*layout->rooms)[1]->closedCover->get_activeSelf());

        layout->SetRoomOpen(0, true);
        layout->SetRoomOpen(2, true);
        // The outer open rooms set the ends: 0 - 2 = -2 and 20 + 2 = 22.
        EXPECT_EQ(-2.0f, layout->GetScrollMin().x);
        EXPECT_EQ(22.0f, layout->GetScrollMax().x);
        EXPECT_EQ(3, layout->CountOpenRooms());
    }

    TEST_F(OfficeLayoutTest, BadDeskRoomAndSeatIndicesLogTheirIndexAndLevelAndGiveNothing)
    {
        mrt::Ref<OfficeLayout> layout = Layout(3, {5});
        // One index below the range and one just past it, since the fixture makes desks 0 to 6.
        for (int32_t desk : {-1, 7})
        {
            lines.clear();
            EXPECT_FALSE(layout->GetDeskObject(desk)) << desk;
            EXPECT_EQ(VE::Vector3(), layout->GetDeskPosition(desk));
            // Two lines for two calls: the object and the position query each log the bad index
            // for themselves.
            ASSERT_EQ(2u, lines.size());
            EXPECT_EQ(LogLevel::Error, lines[0].level);
            EXPECT_NE(std::string::npos, lines[0].text.find("desk " + std::to_string(desk))) << lines[0].text;
            EXPECT_NE(std::string::npos, lines[0].text.find("level 3")) << lines[0].text;
        }
        EXPECT_EQ(VE::Vector3(6, 1, 0), layout->GetDeskPosition(6));
        EXPECT_EQ((*layout->deskObjects)[6], layout->GetDeskObject(6));

        lines.clear();
        // The layout has one room with one seat, so room 1 fails here and seat 1 of room 0 fails
        // on the next line. With the room index of -1 that makes three errors, and lines[1]
        // belongs to the seat.
        EXPECT_EQ(VE::Vector2(), layout->GetSeatPosition(1, 0));
        EXPECT_EQ(VE::Vector2(), layout->GetSeatPosition(0, 1));
        layout->SetRoomOpen(-1, true);
        EXPECT_EQ(3, Errors(LogCategory::Tables));
        EXPECT_NE(std::string::npos, lines[1].text.find("seat 1")) << lines[1].text;
        // The room is at (5, 0.5) and its seat at (1, 2) inside it, which adds up to (6, 2.5).
        EXPECT_EQ(VE::Vector2(6, 2.5f), layout->GetSeatPosition(0, 0));
    }

    TEST_F(OfficeLayoutTest, InitEmptiesTheAnchorsAndClearsTheSignWithoutALookup)
    {
        mrt::Ref<OfficeLayout> layout = Layout(2, {0});
        layout->signRenderer = NewGameObject("Sign")->AddComponent<VE::SpriteRenderer>();
        layout->signRenderer->set_sprite(NewSprite());
        mrt::Ref<VE::GameObject> leftOver = NewGameObject("Left over");
        // Puts a child under desk anchor 2, so there is something for Init to remove.
        leftOver->get_transform()->SetParent((*layout->deskAnchors)[2], false);
        mrt::Ref<NamedSprites> lookup = mrt::New<NamedSprites>();
        lookup->sprite = NewSprite();
        layout->assetLookup = lookup;
        layout->Init();
        // The anchor's children are counted after a frame has passed, which gives a deferred
        // destruction time to take effect.
        Frame();
        EXPECT_FALSE(layout->signRenderer->get_sprite());
        // The lookup has a sprite ready, so an empty list shows that Init cleared the sign without
        // asking for one.
        EXPECT_TRUE(lookup->asked.empty());
        layout->SetSignSprite(mrt::Str("sign_garage.png"));
        EXPECT_EQ(lookup->sprite, layout->signRenderer->get_sprite());
        EXPECT_EQ(std::vector<std::string>{"sign_garage.png"}, lookup->asked);
        EXPECT_EQ(0, (*layout->deskAnchors)[2]->get_childCount());
        layout->HideAllDesks();
        for (const auto& desk : *layout->deskObjects)
            EXPECT_FALSE(desk->get_activeSelf());
    }

    TEST_F(OfficeLayoutTest, TheCameraSizeIsTheTabletsAboveSixAndAHalfInchesAndThePhonesWithoutADensity)
    {
        mrt::Ref<OfficeLayout> layout = Layout(1, {0});
        layout->phoneCameraSize = 5.0f;
        layout->tabletCameraSize = 7.0f;
        mrt::Ref<VE::GameObject> holderObject = NewGameObject("Camera");
        mrt::Ref<Game::CameraHolder> holder = holderObject->AddComponent<Game::CameraHolder>();
        holder->set_Camera(holderObject->AddComponent<VE::Camera>());
        layout->cameraHolder = holder;
        // This is the fixture's screen, which SetUp made the global one, so ScreenInfo sees these
        // values.
        screen.width = 1136;
        screen.height = 640;
        struct Case { float dpi; bool tablet; };
        // The diagonal of 1136 x 640 is about 1304 pixels. At 96 dpi that is about 13.6 inches, a
        // tablet; at 326 dpi it is about 4 inches, a phone. A density of 0 gives no size in inches
        // and counts as a phone.
        for (const Case& c : {Case{96, true}, Case{326, false}, Case{0, false}})
        {
            screen.dpi = c.dpi;
            EXPECT_EQ(c.tablet, Game::ScreenInfo::IsTablet()) << c.dpi;
            layout->ApplyCameraSize();
            EXPECT_EQ(c.tablet ? 7.0f : 5.0f, holder->get_Camera()->get_orthographicSize()) << c.dpi;
        }
    }
}
