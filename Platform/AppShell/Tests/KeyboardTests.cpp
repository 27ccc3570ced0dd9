/*
 * Checks the keyboard that GetKeyboard hands out when none is installed, and the exchange that
 * SetKeyboard makes. The headless keyboard drops text, status and selection but keeps the
 * hide-input choice. A small class with fixed answers then shows that calls go to an installed
 * keyboard until a null puts the headless one back.
 */
#include "Platform/AppShell/Keyboard.h"

#include <gtest/gtest.h>

namespace
{
    class CountingKeyboard final : public appshell::Keyboard
    {
    public:
        void Show(const appshell::KeyboardRequest&) override { ++shows; }
        bool IsActive() const override { return true; }
        void SetActive(bool) override {}
        // The headless keyboard answers with an empty text, so this one shows which keyboard was
        // asked.
        std::string GetText() const override { return "typed"; }
        void SetText(const std::string&) override {}
        int32_t GetStatus() const override { return 1; }
        void SetCharacterLimit(int32_t) override {}
        void SetHideInput(bool) override {}
        bool GetHideInput() const override { return false; }
        void GetSelection(int32_t& start, int32_t& length) const override { start = length = 0; }
        void SetSelection(int32_t, int32_t) override {}
        int shows = 0;
    };
}

TEST(HeadlessKeyboard, OpensNothingButKeepsTheInputLineChoice)
{
    appshell::Keyboard& keyboard = appshell::GetKeyboard();
    appshell::KeyboardRequest request;
    request.text = "draft";
    request.characterLimit = 5;
    keyboard.Show(request);
    keyboard.SetActive(true);
    keyboard.SetText("other");
    keyboard.SetSelection(1, 2);
    EXPECT_FALSE(keyboard.IsActive());
    EXPECT_EQ(keyboard.GetText(), "");
    EXPECT_EQ(keyboard.GetStatus(), 0);
    // Starts at -1 so that a GetSelection that wrote nothing would be noticed.
    int32_t start = -1, length = -1;
    keyboard.GetSelection(start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);

    keyboard.SetHideInput(true);
    EXPECT_TRUE(appshell::GetKeyboard().GetHideInput());
    // The keyboard is shared by the whole program, so the choice is put back for other tests.
    keyboard.SetHideInput(false);
    EXPECT_FALSE(appshell::GetKeyboard().GetHideInput());
}

TEST(HeadlessKeyboard, AnInstalledKeyboardAnswersUntilTheHeadlessOneIsPutBack)
{
    appshell::Keyboard& headless = appshell::GetKeyboard();
    CountingKeyboard counting;
    EXPECT_EQ(appshell::SetKeyboard(&counting), &headless);
    appshell::GetKeyboard().Show(appshell::KeyboardRequest());
    EXPECT_EQ(counting.shows, 1);
    EXPECT_EQ(appshell::GetKeyboard().GetText(), "typed");
    // The exchange returns the keyboard it replaces. It must come before counting goes out of
    // scope, or the shell would keep a pointer to a dead object.
    EXPECT_EQ(appshell::SetKeyboard(nullptr), &counting);
    EXPECT_EQ(&appshell::GetKeyboard(), &headless);
}
