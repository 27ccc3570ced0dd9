/*
 * Exercises the on-screen window of WebRequests by running its OnGUI through simulated layout,
 * repaint and mouse passes. Frame returns the controls as drawn, and Click uses those positions to
 * press a button by its caption, so tests go through the same event path as a user. The effects
 * are then read from the scripted transport, the clipboard, the component's fields and the
 * captured log. A click changes state at once, but a transfer stays busy until the test calls
 * fake->Answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppShell/Clipboard.h"
#include "Runtime/Logging/LogSystem.h"
#include "game/services/save/TransferTexts.h"
#include "game/services/save/WebRequests.h"
#include "game/services/web/ScriptedWebTransport.h"
#include "managed/common-framework/Core/Tests/GUIPassSupport.h"
#include "managed/engine/Scripting/GameObject.h"

namespace WebRequestsWindowTestsFile
{
    namespace VE = VezozEngine;
    namespace Texts = Game::TransferTexts;
    using FrameworkGUITest::Drawn;
    using FrameworkGUITest::s_Drawn;
    using Game::WebRequests;
    using Game::WebResponse;

    std::string T(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }

    class WebRequestsWindow : public FrameworkGUITest::OverlayPass
    {
    protected:
        void SetUp() override
        {
            OverlayPass::SetUp();
            requests = NewGameObject("Transfer")->AddComponent<WebRequests>();
            fake = mrt::New<Game::ScriptedWebTransport>();
            requests->transport = fake;
            requests->visible = true;
            // Without a font or a screen the buttons are only as wide as their
            // padding, and the full-width ones would have no width at all.
            skin->get_button()->get_padding()->set_left(20);
            // With 20 on each side a button is at least 40 wide, so the centre that Click aims at
            // lies inside it.
            skin->get_button()->get_padding()->set_right(20);
            skin->get_button()->set_stretchWidth(false);
            // The clipboard outlives a single test, so it is emptied here to keep text copied by
            // an earlier one out of the checks.
            appshell::SetCopyBuffer("");
            RegisterLogCallback(&Capture, this);
        }
        void TearDown() override
        {
            UnregisterLogCallback(&Capture, this);
            // The references are let go before the base class tears down the engine that their
            // objects belong to.
            requests = nullptr;
            fake = nullptr;
            OverlayPass::TearDown();
        }
        // The controls of one laid-out frame, in drawing order.
        std::vector<Drawn> Frame()
        {
            // The layout pass computes the positions that the repaint pass draws with. Clearing
            // s_Drawn between them leaves the controls of the repaint alone.
            Pass(VE::EventType::Layout, [&] { requests->OnGUI(); });
            s_Drawn.clear();
            Pass(VE::EventType::Repaint, [&] { requests->OnGUI(); });
            return s_Drawn;
        }
        // Presses and releases the control drawn with this caption.
        void Click(const std::string& caption)
        {
            // The position comes from a full frame drawn before the press. If two buttons share a
            // caption, the last one drawn is clicked.
            VE::Rect target;
            bool found = false;
            for (const Drawn& d : Frame())
                if (d.kind == "Button" && d.text == caption)
                {
                    target = d.position;
                    found = true;
                }
            // Returns from Click only; the calling test goes on with its next line.
            ASSERT_TRUE(found) << caption;
            // A button reacts to a press and release in the same place, so both events are sent,
            // each after its own layout pass.
            for (VE::EventType type : {VE::EventType::MouseDown, VE::EventType::MouseUp})
            {
                Pass(VE::EventType::Layout, [&] { requests->OnGUI(); });
                SetMouse(target.get_center());
                Pass(type, [&] { requests->OnGUI(); });
            }
        }
        bool Logged(const std::string& text) const
        {
            for (const std::string& line : logged)
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        }
        mrt::Ref<WebRequests> requests;
        mrt::Ref<Game::ScriptedWebTransport> fake;
        std::vector<std::string> logged;

    private:
        static void Capture(void* user, const LogEntry& entry, LogType, bool)
        {
            static_cast<WebRequestsWindow*>(user)->logged.push_back(entry.message ? entry.message : "");
        }
    };

    TEST_F(WebRequestsWindow, DrawsItsTwoSectionsInOrderOnlyWhileVisible)
    {
        requests->downloadStatus = mrt::Str("download status");
        requests->lastCode = mrt::Str("VZ-000000007");
        std::vector<std::string> drawn;
        for (const Drawn& d : Frame())
            drawn.push_back(d.kind + ":" + d.text);
        // The order is the contract here: import controls first, then export. Both status texts
        // and the last code appear as set above, and a status that was never set still draws an
        // empty label.
        const std::vector<std::string> expected = {
            std::string("Label:") + Texts::kWindowImportTitle, "TextField:",  std::string("Button:") + Texts::kWindowPaste,
            std::string("Button:") + Texts::kWindowFetch,      "Label:download status", std::string("Label:") + Texts::kWindowExportTitle,
            std::string("Button:") + Texts::kWindowUpload,     "TextField:VZ-000000007", std::string("Button:") + Texts::kWindowCopy,
            "Label:"};
        EXPECT_EQ(drawn, expected);
        // s_Drawn still holds the frame taken above, as nothing has been drawn since.
        for (const Drawn& d : s_Drawn)
        {
            if (d.kind == "Button" || d.kind == "TextField")
            {
                EXPECT_EQ(d.position.get_height(), 60.0f) << d.text;
            }
        }
        EXPECT_GE(s_Drawn[0].position.get_y(), 150.0f) << "the window starts below its top space";

        requests->visible = false;
        EXPECT_TRUE(Frame().empty());
    }

    // Follows a code from the clipboard into codeInput, from there into the lookup request, and
    // its failure back into downloadStatus and the log.
    TEST_F(WebRequestsWindow, PastedCodeIsFetchedAsTypedAndTheResultLogged)
    {
        appshell::SetCopyBuffer("000000042");
        Click(Texts::kWindowPaste);
        EXPECT_EQ(T(requests->codeInput), "000000042");
        Click(Texts::kWindowFetch);
        ASSERT_EQ(fake->sent.size(), 1u);
        ASSERT_NE(fake->sent[0].FindField(Texts::kCodeField), nullptr);
        EXPECT_EQ(fake->sent[0].FindField(Texts::kCodeField)->value, "000000042") << "no prefix is added here";
        EXPECT_TRUE(requests->lookupBusy);

        // While the lookup runs, the import controls refuse: pasting changes nothing.
        appshell::SetCopyBuffer("other");
        // The button is still drawn while busy, or Click would fail on its caption; it just has no
        // effect.
        Click(Texts::kWindowPaste);
        EXPECT_EQ(T(requests->codeInput), "000000042");
        Click(Texts::kWindowFetch);
        EXPECT_EQ(fake->sent.size(), 1u);

        fake->Answer(WebResponse::HttpError(404, "unknown code"));
        EXPECT_FALSE(requests->lookupBusy);
        EXPECT_EQ(T(requests->downloadStatus), "unknown code");
        EXPECT_TRUE(Logged("unknown code")) << "the window's result goes to the log";
    }

    TEST_F(WebRequestsWindow, UploadSendsAnEmptySaveAndCopyTakesOnlyAReceivedCode)
    {
        // Clicked before any upload, so lastCode is unset and the clipboard must keep the empty
        // text from SetUp.
        Click(Texts::kWindowCopy);
        EXPECT_EQ(T(VE::GUIUtility::get_systemCopyBuffer()), "") << "nothing to copy yet";

        Click(Texts::kWindowUpload);
        ASSERT_EQ(fake->sent.size(), 1u);
        EXPECT_EQ(fake->sent[0].url, WebRequests::BuildUrl(Texts::kUploadEndpoint));
        EXPECT_TRUE(requests->uploadBusy);
        // The first upload is still unanswered, so this click must add no second request.
        Click(Texts::kWindowUpload);
        EXPECT_EQ(fake->sent.size(), 1u) << "the export controls refuse while the upload runs";

        fake->Answer(WebResponse::Ok("VZ-000000009"));
        EXPECT_FALSE(requests->uploadBusy);
        EXPECT_TRUE(Logged("VZ-000000009"));
        // The answer has set lastCode, so the same button that did nothing at the start now
        // copies.
        Click(Texts::kWindowCopy);
        EXPECT_EQ(T(VE::GUIUtility::get_systemCopyBuffer()), "VZ-000000009");
    }
}
