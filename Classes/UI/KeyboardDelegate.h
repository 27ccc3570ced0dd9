#pragma once

// The on-screen keyboard of the shell: one instance per process owns the
// input line shown above the keyboard (a one-line field in a toolbar with
// Done and Cancel, or a multi-line text view with the same buttons), keeps
// the keyboard's traits, the character limit and the emoji refusal, places
// the line just above the keyboard and reports text, selection, area and
// status to the engine through the IosShellKeyboard functions.
//
// A desktop window has no system keyboard: showing the input makes a
// keyboard of zero height appear at the rendering view's bottom, and text
// typed at the window edits the active input through the same change rule.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppShell/Keyboard.h"
#include "Platform/AppShell/Views.h"

// The keyboard's parameters, as the engine hands them over.
struct KeyboardParam
{
    std::string text;
    bool hasText = false;
    std::string placeholder;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t appearance = 0;
    bool multiline = false;
    bool secure = false;
    int32_t characterLimit = 0;
};

// The text field and the text view: a text in UTF-16 units with a
// selection, the keyboard traits, and the first-responder state.
class KeyboardInputView : public appshell::View
{
public:
    using appshell::View::View;

    std::u16string text;
    std::u16string placeholder;
    size_t selectionLocation = 0;
    size_t selectionLength = 0;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int64_t autocapitalizationType = 0;
    int64_t returnKeyType = 0;
    bool secureTextEntry = false;
    double fontSize = 0;
    int borderStyle = 0;
    int clearButtonMode = 0;
    // The width constraint (the field's only one): its constant and whether
    // it is on the view.
    double widthConstraint = 0;
    bool widthConstraintInstalled = false;
    // The text view's input accessory.
    appshell::View* inputAccessoryView = nullptr;

    bool IsFirstResponder() const { return m_FirstResponder; }
    void BecomeFirstResponder();
    void ResignFirstResponder();
    void SetText(std::u16string value);

private:
    bool m_FirstResponder = false;
};

// A toolbar: an optional view item, then Done and Cancel.
class KeyboardToolbar : public appshell::View
{
public:
    explicit KeyboardToolbar(appshell::Rect frame) : appshell::View(frame) {}
    // "view", "done", "cancel" in order.
    std::vector<std::string> items;
    appshell::View* itemView = nullptr;
};

class KeyboardDelegate
{
public:
    // Creates the instance; a second call fails the contract check and
    // creates nothing.
    static void Initialize();
    // The instance, created on first use.
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* Existing();
    static void DestroyForTests();
    // The view the input line joins in place of the rendering view (null: the rendering view).
    static void SetHostViewForTests(appshell::View* view);
    static void StartReorientation();
    static void FinishReorientation();
    // Runs the deferred hide when its time on the process clock has come.
    static void RunDelayedPerforms();

    ~KeyboardDelegate();

    void setKeyboardParams(const KeyboardParam& param);
    void show();
    void hide();
    void textInputDone();
    void textInputCancel();
    void textInputLostFocus();
    bool textFieldShouldReturn();
    bool textViewShouldBeginEditing();
    void becomeFirstResponder();

    // The system keyboard's notifications; the rectangle is the keyboard's
    // end frame in window coordinates (none: no user info).
    void keyboardWillShow(const appshell::Rect* endFrame);
    void keyboardDidShow();
    void keyboardWillHide();
    void keyboardDidChangeFrame(const appshell::Rect& endFrame);
    void systemHideKeyboard();

    void positionInput(const appshell::Rect& keyboard, float x, float y);
    void updateInputHidden();
    void shouldHideInput(bool flag);
    appshell::Rect queryArea() const;
    void querySelection(int32_t& location, int32_t& length) const;
    void assignSelection(int32_t location, int32_t length);
    std::string getText() const;
    void setText(const std::string& utf8);

    // The input's change question; true lets the input apply the change.
    bool shouldChangeText(KeyboardInputView& input, size_t location, size_t length, const std::u16string& replacement);

    // Text typed at the window and the editing keys, for the active input
    // while it is first responder; false when the input is not editing.
    bool typeText(const std::string& utf8);
    bool pressEditKey(appshell::Keyboard::EditKey key);

    bool active() const { return m_Active; }
    int32_t status() const { return m_Status; }
    int32_t characterLimit() const { return m_CharacterLimit; }
    void setCharacterLimit(int32_t limit) { m_CharacterLimit = limit; }
    bool inputHidden() const { return m_InputHidden; }
    bool rotating() const { return m_Rotating; }
    bool hidePending() const { return m_HideDue >= 0; }

    KeyboardInputView& GetTextView() { return *m_TextView; }
    KeyboardInputView& GetTextField() { return *m_TextField; }
    KeyboardToolbar& GetViewToolbar() { return *m_ViewToolbar; }
    KeyboardToolbar& GetFieldToolbar() { return *m_FieldToolbar; }
    KeyboardInputView& GetInputView() { return *m_InputView; }
    appshell::View& GetEditView() { return *m_EditView; }
    const KeyboardParam& GetCachedParam() const { return m_CachedParam; }

private:
    KeyboardDelegate();
    std::unique_ptr<KeyboardToolbar> createToolbarWithView(appshell::View* view);
    void showUI();
    void hideUI();
    void hideUIDelayed();
    void cancelDelayedPerforms() { m_HideDue = -1; }
    KeyboardInputView& ActiveInput() { return m_Multiline ? *m_TextView : *m_TextField; }
    const KeyboardInputView& ActiveInput() const { return m_Multiline ? *m_TextView : *m_TextField; }
    // The window's keyboard of zero height at the rendering view's bottom.
    appshell::Rect WindowKeyboardFrame() const;

    std::unique_ptr<KeyboardInputView> m_TextView;
    std::unique_ptr<KeyboardToolbar> m_ViewToolbar;
    std::unique_ptr<KeyboardInputView> m_TextField;
    std::unique_ptr<KeyboardToolbar> m_FieldToolbar;
    KeyboardInputView* m_InputView = nullptr;
    appshell::View* m_EditView = nullptr;
    KeyboardParam m_CachedParam;
    appshell::Rect m_Area;
    std::u16string m_InitialText;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    int32_t m_Status = 0;
    int32_t m_CharacterLimit = 0;
    bool m_Rotating = false;
    double m_HideDue = -1;
};

// The engine's side (the instance is created by the four setters and the
// text query, checked for by the rest).
void IosShellKeyboardSetParams(int type, int autocorrection, int multiline, int secure, int alert, const char* text,
                               const char* placeholder, int characterLimit);
void IosShellKeyboardShow();
void IosShellKeyboardHide();
void IosShellKeyboardSetText(const char* text);
std::string IosShellKeyboardGetText();
bool IosShellKeyboardIsActive();
int IosShellKeyboardStatus();
void IosShellKeyboardSetInputHidden(bool flag);
void IosShellKeyboardSetCharacterLimit(int limit);
void IosShellKeyboardGetSelection(int* location, int* length);
void IosShellKeyboardSetSelection(int location, int length);
// The process-wide input-hiding request.
bool IosShellKeyboardInputHiddenRequested();
void IosShellKeyboardResetForTests();

// The windowed player's keyboard: the appshell interface over the functions
// above.
class ShellKeyboard final : public appshell::Keyboard
{
public:
    void Show(const appshell::KeyboardRequest& request) override;
    void SetRequest(const appshell::KeyboardRequest& request) override;
    void ShowRequested() override { IosShellKeyboardShow(); }
    bool IsActive() const override { return IosShellKeyboardIsActive(); }
    void SetActive(bool active) override;
    std::string GetText() const override { return IosShellKeyboardGetText(); }
    void SetText(const std::string& text) override { IosShellKeyboardSetText(text.c_str()); }
    int32_t GetStatus() const override { return IosShellKeyboardStatus(); }
    void SetCharacterLimit(int32_t limit) override { IosShellKeyboardSetCharacterLimit(limit); }
    void SetHideInput(bool hide) override { IosShellKeyboardSetInputHidden(hide); }
    bool GetHideInput() const override { return IosShellKeyboardInputHiddenRequested(); }
    void GetSelection(int32_t& start, int32_t& length) const override;
    void SetSelection(int32_t start, int32_t length) override { IosShellKeyboardSetSelection(start, length); }
    bool TypeText(const std::string& utf8) override;
    bool PressEditKey(EditKey key) override;
};
