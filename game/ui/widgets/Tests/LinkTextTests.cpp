/*
 * Clicks at chosen points on a link text whose layout is written by hand, and compares the
 * addresses the shell recorded with those expected. SetUp takes the display variables away, makes
 * sure an input manager exists and replaces the text's layout; ClickAt then places the pointer,
 * sends the click and returns the record.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/AppShell/UrlOpening.h"
#include "Runtime/Input/InputManager.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/ui/widgets/LinkText.h"
#include "managed/text-mesh/components/LayoutRecords.h"

namespace LinkTextTestsFile
{
    using namespace WidgetTest;
    namespace TM = VezozEngine::TextMesh;

    // A text at the origin laid out by hand: two 10 x 10 characters side by
    // side (x 0 and x 20, y 0..10), each its own link.
    class LinkTextTest : public WidgetFixture
    {
    protected:
        mrt::Ref<Game::LinkText> link;
        std::string savedDisplay;
        bool hadDisplay = false;
        // True when this fixture created the input manager, so TearDown destroys its own and
        // leaves one that was already there.
        bool ownsInput = false;

        void SetUp() override
        {
            WidgetFixture::SetUp();
            // Without a display the shell records the address instead of opening it.
            const char* display = std::getenv("DISPLAY");
            hadDisplay = display != nullptr;
            // Copied into a string because the pointer from getenv may not survive the unsetenv
            // below.
            savedDisplay = display ? display : "";
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            appshell::ClearRecordedUrls();
            // The test world has no input step; the pointer is set by hand.
            ownsInput = GetInputManagerPtr() == nullptr;
            if (ownsInput)
                CreateInputManager();

            mrt::Ref<VE::GameObject> go = UiObject("Privacy");
            mrt::Ref<MTX_CanvasText> text = go->AddComponent<MTX_CanvasText>();
            mrt::Ref<TM::TextLayoutInfo> info = mrt::New<TM::TextLayoutInfo>();
            // Room for eight characters, of which numChars below declares two as used.
            info->characters.resize(8);
            for (int i = 0; i < 2; ++i)
            {
                TM::MTX_CharacterInfo& c = info->characters[static_cast<size_t>(i)];
                // Character 0 spans x 0 to 10 and character 1 spans x 20 to 30, leaving a gap from
                // 10 to 20 that belongs to no link.
                c.bottomLeftCorner = VE::Vector3(20.0f * i, 0.0f, 0.0f);
                c.topRightCorner = VE::Vector3(20.0f * i + 10.0f, 10.0f, 0.0f);
                c.descent = 0.0f;
                c.ascent = 10.0f;
                c.shown = true;
            }
            info->numChars = 2;
            info->lines.resize(1);
            info->lines[0].firstCharIndex = 0;
            info->lines[0].lastCharIndex = 1;
            info->lines[0].numChars = 2;
            info->lines[0].ascent = 10.0f;
            info->numLines = 1;
            info->links.resize(2);
            for (int i = 0; i < 2; ++i)
            {
                // Link i covers the single character i, so the first link is the left box and the
                // second the right one.
                info->links[static_cast<size_t>(i)].textStart = i;
                info->links[static_cast<size_t>(i)].textLength = 1;
            }
            info->numLinks = 2;
            // The handmade layout takes the place of the component's own, so hit testing does not
            // depend on a font.
            text->layoutInfo = info;
            link = go->AddComponent<Game::LinkText>();
            link->set_Url(mrt::Str("https://example.org/privacy"));
        }
        void TearDown() override
        {
            if (ownsInput)
                DestroyInputManager();
            // DISPLAY is set again only if it existed before; setting it to an empty text would
            // differ from leaving it unset.
            if (hadDisplay)
                setenv("DISPLAY", savedDisplay.c_str(), 1);
            WidgetFixture::TearDown();
        }
        std::vector<std::string> ClickAt(float x, float y)
        {
            // Emptied first, so the result holds this click's addresses and not those of earlier
            // clicks.
            appshell::ClearRecordedUrls();
            GetInputManager().SetMousePosition(Vector2f(x, y));
            // The event is null, so the position has to come from the input manager set just
            // before.
            link->OnPointerClick(nullptr);
            return appshell::GetRecordedUrls();
        }
    };

    TEST_F(LinkTextTest, OnlyAClickOnTheFirstLinkOpensTheAddress)
    {
        const struct
        {
            float x, y;
            bool opens;
            const char* what;
        } cases[] = {
            {5, 5, true, "on the first link"},
            {25, 5, false, "on the second link"},
            {15, 5, false, "between the links"},
            {5, 40, false, "above the text"},
        };
        // The points follow the boxes: x 5 lies in 0 to 10, x 25 in 20 to 30, x 15 in the gap, and
        // y 40 is above the top edge at 10. Whole lists are compared, so an address opened twice
        // would fail as well.
        for (const auto& c : cases)
        {
            const std::vector<std::string> opened = ClickAt(c.x, c.y);
            EXPECT_EQ(opened, c.opens ? std::vector<std::string>{"https://example.org/privacy"} : std::vector<std::string>{}) << c.what;
        }
        // The panel's address is read at the click, not when the text woke.
        link->set_Url(mrt::Str("https://example.org/other"));
        EXPECT_EQ(ClickAt(5, 5), std::vector<std::string>{"https://example.org/other"});
    }
}
