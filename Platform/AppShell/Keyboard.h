#pragma once

// The system's on-screen keyboard: one per process, shown for one text field
// at a time. The engine reaches it only through this interface; the headless
// keyboard opens nothing (never active, empty text, status 0) but keeps the
// input-line choice, and tests install a keyboard of their own. Main thread.

#include <cstdint>
#include <string>

namespace appshell
{
    // What a text field asks of the keyboard when it opens it.
    struct KeyboardRequest
    {
        int32_t keyboardType = 0;
        bool autocorrection = false;
        bool multiline = false;
        bool secure = false;
        bool alert = false;
        std::string text;
        std::string placeholder;
        int32_t characterLimit = 0;
    };

    class Keyboard
    {
    public:
        virtual ~Keyboard() = default;

        virtual void Show(const KeyboardRequest& request) = 0;
        // Takes a script's request now and shows it with ShowRequested on
        // the next tick; a keyboard without that split opens at once.
        virtual void SetRequest(const KeyboardRequest& request) { Show(request); }
        virtual void ShowRequested() {}
        virtual bool IsActive() const = 0;
        // True shows the keyboard again with its last request, false hides it.
        virtual void SetActive(bool active) = 0;
        virtual std::string GetText() const = 0;
        virtual void SetText(const std::string& text) = 0;
        // 0 while open for input; any other value means the input ended, 2 by
        // cancelling.
        virtual int32_t GetStatus() const = 0;
        virtual void SetCharacterLimit(int32_t limit) = 0;
        // Whether the input line above the keyboard is hidden.
        virtual void SetHideInput(bool hide) = 0;
        virtual bool GetHideInput() const = 0;
        virtual void GetSelection(int32_t& start, int32_t& length) const = 0;
        virtual void SetSelection(int32_t start, int32_t length) = 0;

        // What the window types while the keyboard edits: text, and the
        // keys that finish, cancel or delete. Each answers whether the
        // keyboard took it (a keyboard that is not editing takes nothing).
        enum EditKey
        {
            kReturn,
            kEscape,
            kBackspace,
        };
        virtual bool TypeText(const std::string&) { return false; }
        virtual bool PressEditKey(EditKey) { return false; }
    };

    class HeadlessKeyboard final : public Keyboard
    {
    public:
        void Show(const KeyboardRequest&) override {}
        bool IsActive() const override { return false; }
        void SetActive(bool) override {}
        std::string GetText() const override { return std::string(); }
        void SetText(const std::string&) override {}
        int32_t GetStatus() const override { return 0; }
        void SetCharacterLimit(int32_t) override {}
        void SetHideInput(bool hide) override { m_HideInput = hide; }
        bool GetHideInput() const override { return m_HideInput; }
        void GetSelection(int32_t& start, int32_t& length) const override
        {
            start = 0;
            length = 0;
        }
        void SetSelection(int32_t, int32_t) override {}

    private:
        bool m_HideInput = false;
    };

    // The keyboard in use: the headless one unless another was installed.
    Keyboard& GetKeyboard();
    // Installs a keyboard (null puts the headless one back) and returns the
    // one it replaces. The caller keeps ownership and keeps it alive while
    // installed.
    Keyboard* SetKeyboard(Keyboard* keyboard);
}
