/*
 * Runs the on-screen keyboard as one process-wide delegate that switches between a one-line field
 * inside a toolbar and a multi-line text view. Parameters come first and create the delegate, and
 * showing then attaches the edit view, makes the input first responder and positions it above the
 * keyboard. Hiding is only scheduled, and RunDelayedPerforms carries it out later unless a new
 * show or parameter call cancels it. The status starts at 0 with each parameter call and ends as 1
 * for done, 2 for cancel or 3 for lost focus. The free functions and ShellKeyboard are thin
 * entries to this delegate.
 */
#include "Classes/UI/KeyboardDelegate.h"

#include <algorithm>

#include "Classes/UI/KeyboardText.h"
#include "Classes/VezozAppController.h"
#include "Classes/UI/VezozView.h"
#include "Platform/AppShell/Clock.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Lives to the end of the process: the touch table it registers with
    // may be gone before static destructors would reach it.
    KeyboardDelegate* s_Instance = nullptr;
    // The wish to hide the input line is kept outside the delegate, so it can be set before a
    // keyboard exists. The second flag marks a wish that updateInputHidden has not yet taken up.
    bool s_InputHiddenRequested = false;
    bool s_InputHiddenChanged = false;
    appshell::View* s_HostViewForTests = nullptr;

    // In seconds. A show that comes within this time keeps the keyboard up instead of closing and
    // reopening it.
    const double kHideDelay = 0.05;

    appshell::View* RenderingView()
    {
        if (s_HostViewForTests != nullptr)
            return s_HostViewForTests;
        return IosShellVezozView();
    }

    // The rendering view's offset in its window.
    appshell::Point OffsetInWindow(const appshell::View* view)
    {
        appshell::Point offset;
        // Adds the frame origins up the chain and stops before the topmost view, whose own origin
        // is left out. A view at (10, 20) in a container at (0, 44) in the window gives (10, 64).
        // A null view gives zero.
        for (; view != nullptr && view->GetSuperview() != nullptr; view = view->GetSuperview())
        {
            const appshell::Rect frame = view->GetFrame();
            offset.x += frame.origin.x;
            offset.y += frame.origin.y;
        }
        return offset;
    }

    // Moves a window rectangle into the rendering view's coordinates; the size is unchanged. With
    // the view 20 below the window's top, y 500 becomes 480.
    appshell::Rect ConvertFromWindow(const appshell::Rect& r)
    {
        const appshell::Point offset = OffsetInWindow(RenderingView());
        return {{r.origin.x - offset.x, r.origin.y - offset.y}, r.size};
    }

    // Looks at the view's own flag only, not at its parents or at whether it is attached.
    bool IsVisible(const appshell::View& view) { return !view.hidden; }
}

void KeyboardInputView::BecomeFirstResponder() { m_FirstResponder = true; }
void KeyboardInputView::ResignFirstResponder() { m_FirstResponder = false; }

void KeyboardInputView::SetText(std::u16string value)
{
    text = std::move(value);
    // The caret goes behind the last UTF-16 unit, so a replaced text never leaves a selection
    // beyond its end.
    selectionLocation = text.size();
    selectionLength = 0;
}

void KeyboardDelegate::Initialize()
{
    if (s_Instance)
    {
        ErrorString("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    s_Instance = new KeyboardDelegate();
}

// Creates the delegate when needed. Callers that must not bring a keyboard into being use Existing
// and handle null.
KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new KeyboardDelegate();
    return *s_Instance;
}

KeyboardDelegate* KeyboardDelegate::Existing() { return s_Instance; }

void KeyboardDelegate::DestroyForTests()
{
    delete s_Instance;
    s_Instance = nullptr;
}

void KeyboardDelegate::StartReorientation()
{
    // While this flag is set, systemHideKeyboard does nothing, so a keyboard that vanishes during
    // a rotation does not end the active state or clear the area.
    if (s_Instance && s_Instance->m_Active)
        s_Instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance)
        s_Instance->m_Rotating = false;
}

void KeyboardDelegate::RunDelayedPerforms()
{
    // A negative due time means no hide is pending.
    if (!s_Instance || s_Instance->m_HideDue < 0 || appshell::GetClockSeconds() < s_Instance->m_HideDue)
        return;
    // Cleared before the call because hideUIDelayed can reach hide() through textInputDone and set
    // a new due time, which a later reset would wipe out.
    s_Instance->m_HideDue = -1;
    s_Instance->hideUIDelayed();
}

KeyboardDelegate::KeyboardDelegate()
{
    m_TextView = std::make_unique<KeyboardInputView>(appshell::Rect{{0, 840}, {480, 30}});
    m_TextView->fontSize = 18;
    m_TextView->hidden = true;
    m_TextField = std::make_unique<KeyboardInputView>(appshell::Rect{{0, 0}, {120, 30}});
    m_TextField->borderStyle = 3;
    m_TextField->fontSize = 20;
    m_TextField->clearButtonMode = 1;
    m_TextField->widthConstraint = m_TextField->GetFrame().size.width;
    m_TextField->widthConstraintInstalled = true;
    // The text view's toolbar holds just the buttons, while the field's toolbar contains the field
    // itself. The field must therefore exist before its toolbar is made.
    m_ViewToolbar = createToolbarWithView(nullptr);
    m_FieldToolbar = createToolbarWithView(m_TextField.get());
    m_InputView = m_TextField.get();
    m_EditView = m_FieldToolbar.get();
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Views are detached before their owners free them, so that no parent view keeps a pointer to
    // a deleted child.
    m_TextView->RemoveFromSuperview();
    m_TextField->RemoveFromSuperview();
    m_FieldToolbar->RemoveFromSuperview();
    m_ViewToolbar->RemoveFromSuperview();
    // The touch table must not keep views that are gone.
    IosPlayerKeyboardToolbarItem(m_ViewToolbar.get(), 1);
    IosPlayerKeyboardToolbarItem(m_FieldToolbar.get(), 1);
}

std::unique_ptr<KeyboardToolbar> KeyboardDelegate::createToolbarWithView(appshell::View* view)
{
    auto toolbar = std::make_unique<KeyboardToolbar>(appshell::Rect{{0, 840}, {320, 40}});
    // Registers the toolbar with the touch table; the destructor makes the matching call with 1.
    // Each toolbar made here needs that second call.
    IosPlayerKeyboardToolbarItem(toolbar.get(), 0);
    toolbar->hidden = false;
    if (view != nullptr)
    {
        toolbar->items.push_back("view");
        // The toolbar is given a plain pointer. The delegate keeps owning the field through
        // m_TextField.
        toolbar->itemView = view;
        toolbar->AddSubview(view);
    }
    toolbar->items.push_back("done");
    toolbar->items.push_back("cancel");
    return toolbar;
}

void KeyboardDelegate::setKeyboardParams(const KeyboardParam& p)
{
    if (IsVisible(*m_EditView))
    {
        cancelDelayedPerforms();
        const KeyboardParam& c = m_CachedParam;
        // A change in one of these traits closes the old session at once. This must happen before
        // m_InputView and m_EditView are switched below, since hideUIDelayed works on the current
        // pair. With equal traits the view stays up and is only refilled.
        if (p.multiline != c.multiline || p.secure != c.secure || p.keyboardType != c.keyboardType ||
            p.autocorrectionType != c.autocorrectionType || p.appearance != c.appearance)
            hideUIDelayed();
    }
    m_CachedParam = p;
    // Only schedules a hide. A show that follows at once cancels it; without one, the keyboard
    // closes after the delay.
    if (m_Active)
        hide();
    // Kept for the whole session, because getText returns it again after a cancel.
    m_InitialText = p.hasText ? KeyboardTextFromUtf8(p.text) : std::u16string();
    m_CharacterLimit = p.characterLimit;
    m_Multiline = p.multiline;
    // Compares the mapped type, not the caller's index: index 11 of the table in
    // IosShellKeyboardSetParams arrives here as 8.
    const int64_t capitalization = (p.keyboardType == 3 || p.keyboardType == 7 || p.keyboardType == 10) ? 0 : 2;
    KeyboardInputView& input = m_Multiline ? *m_TextView : *m_TextField;
    input.SetText(m_InitialText);
    if (!m_Multiline)
        input.placeholder = KeyboardTextFromUtf8(p.placeholder);
    input.keyboardType = p.keyboardType;
    input.autocorrectionType = p.autocorrectionType;
    input.keyboardAppearance = p.appearance;
    input.autocapitalizationType = capitalization;
    input.secureTextEntry = p.secure;
    m_InputView = &input;
    m_EditView = m_Multiline ? static_cast<appshell::View*>(m_TextView.get()) : m_FieldToolbar.get();
    // Reads the keyboard type from m_CachedParam, so it has to come after the new parameters are
    // stored.
    shouldHideInput(s_InputHiddenRequested);
    // Set last, since closing the old session above may have put 1 here through textInputDone.
    m_Status = 0;
    m_Active = true;
}

void KeyboardDelegate::show() { showUI(); }
void KeyboardDelegate::hide() { hideUI(); }

appshell::Rect KeyboardDelegate::WindowKeyboardFrame() const
{
    const appshell::View* view = RenderingView();
    if (view == nullptr)
        return {};
    const appshell::Point offset = OffsetInWindow(view);
    const appshell::Rect bounds = view->GetBounds();
    // An empty strip along the view's lower edge, in window coordinates. A view 320 wide and 480
    // high that lies 20 below the window's top gives origin (0, 500) and size (320, 0).
    return {{offset.x, offset.y + bounds.size.height}, {bounds.size.width, 0}};
}

void KeyboardDelegate::showUI()
{
    // Comes before the test below, so that an input that is already editing loses its pending hide
    // even though nothing else is done for it.
    cancelDelayedPerforms();
    if (!m_InputView->IsFirstResponder())
    {
        // Stays hidden until positionInput has set its frame; updateInputHidden then decides
        // whether it appears.
        m_EditView->hidden = true;
        if (appshell::View* view = RenderingView())
            view->AddSubview(m_EditView);
        if (m_InputView == m_TextView.get())
            textViewShouldBeginEditing();
        m_InputView->BecomeFirstResponder();
        // The window's keyboard appears at once, with no height.
        const appshell::Rect frame = WindowKeyboardFrame();
        keyboardWillShow(&frame);
        keyboardDidShow();
    }
}

void KeyboardDelegate::hideUI()
{
    cancelDelayedPerforms();
    // Each call starts the delay anew, so repeated hides push the moment back instead of adding
    // up.
    m_HideDue = appshell::GetClockSeconds() + kHideDelay;
}

void KeyboardDelegate::hideUIDelayed()
{
    // Read before resigning, which clears it. The early return below also ends the chain:
    // textInputDone schedules one more hide, and that one finds the input no longer editing.
    const bool wasEditing = m_InputView->IsFirstResponder();
    m_InputView->ResignFirstResponder();
    m_EditView->RemoveFromSuperview();
    m_EditView->hidden = true;
    if (!wasEditing)
        return;
    keyboardWillHide();
    // A one-line field that ends editing reports Done.
    if (m_InputView == m_TextField.get())
        textInputDone();
}

void KeyboardDelegate::textInputDone()
{
    // Only an open session becomes done. The Done sent by hideUIDelayed thus cannot overwrite an
    // earlier cancel or lost focus.
    if (m_Status == 0)
        m_Status = 1;
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // Unlike the other two endings, cancel replaces whatever status was there, and from then on
    // getText returns the initial text.
    m_Status = 2;
    hide();
}

void KeyboardDelegate::textInputLostFocus()
{
    if (m_Status == 0)
        m_Status = 3;
    hide();
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    textInputDone();
    return true;
}

bool KeyboardDelegate::textViewShouldBeginEditing()
{
    // Must be set before the text view becomes first responder, which is why showUI calls this
    // first.
    m_TextView->inputAccessoryView = m_ViewToolbar.get();
    return true;
}

void KeyboardDelegate::becomeFirstResponder()
{
    // Focus comes back only while the session is open; a finished one is not revived.
    if (m_Status == 0)
        m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::keyboardWillShow(const appshell::Rect* endFrame)
{
    if (endFrame == nullptr || m_InputView == nullptr)
        return;
    // The frame arrives in window coordinates, while the input is laid out in those of the
    // rendering view.
    const appshell::Rect r = ConvertFromWindow(*endFrame);
    const appshell::View* view = RenderingView();
    const double height = view != nullptr ? view->GetFrame().size.height : 0;
    // The last argument is the keyboard's top edge. In a view 480 high, a keyboard of height 200
    // gives 280.
    positionInput(r, (float)r.origin.x, (float)(height - r.size.height));
}

void KeyboardDelegate::keyboardDidShow() { m_Active = true; }

void KeyboardDelegate::keyboardWillHide() { systemHideKeyboard(); }

void KeyboardDelegate::keyboardDidChangeFrame(const appshell::Rect& endFrame)
{
    // Set first, because systemHideKeyboard may clear it again. During a rotation that call
    // returns early and the keyboard stays active.
    m_Active = true;
    const appshell::Rect r = ConvertFromWindow(endFrame);
    const appshell::View* view = RenderingView();
    const double boundsHeight = view != nullptr ? view->GetBounds().size.height : 0;
    // A top edge at or below the view's bottom means the keyboard has left the view. The
    // zero-height frame from showUI would meet this test too, but it goes through
    // keyboardWillShow.
    if (r.origin.y >= boundsHeight)
    {
        systemHideKeyboard();
        return;
    }
    const double height = view != nullptr ? view->GetFrame().size.height : 0;
    positionInput(r, (float)r.origin.x, (float)(height - r.size.height));
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    // Only the multi-line edit view can itself be first responder.
    m_Active = m_EditView == m_TextView.get() && m_TextView->IsFirstResponder();
    m_EditView->hidden = true;
    m_Area = appshell::Rect();
}

void KeyboardDelegate::positionInput(const appshell::Rect& r, float x, float y)
{
    float left = 0, right = 0;
    if (const appshell::View* view = RenderingView())
    {
        const appshell::EdgeInsets insets = view->GetSafeAreaInsets();
        left = (float)insets.left;
        right = (float)insets.right;
    }
    if (m_Multiline)
    {
        const double height = IosShellScreenDpi() > 300 ? 75 : 100;
        // The text view sits directly on the keyboard and keeps clear of the left and right safe
        // areas.
        m_EditView->SetFrame({{left, y - height}, {r.size.width - left - right, height}});
    }
    else
    {
        // The toolbar spans the full width with its lower edge on the keyboard: for y 280 it
        // covers 240 to 280.
        m_EditView->SetFrame({{0, y - 40}, {r.size.width, 40}});
        m_InputView->widthConstraintInstalled = false;
        appshell::Rect frame = m_InputView->GetFrame();
        // The field gets what the insets and a fixed 174 leave over: width 480 with insets of 44
        // on both sides gives 218. The constraint is taken off while the frame changes and returns
        // with the same width, so the two agree.
        frame.size.width = r.size.width - left - right - 174;
        m_InputView->SetFrame(frame);
        m_InputView->widthConstraint = frame.size.width;
        m_InputView->widthConstraintInstalled = true;
    }
    m_Area = {{x, y}, r.size};
    // Comes last because it may reveal the edit view, whose frame must be set by then.
    updateInputHidden();
}

void KeyboardDelegate::shouldHideInput(bool flag)
{
    // The pads have no return key: their input line stays.
    switch (m_CachedParam.keyboardType)
    {
        case 0: case 1: case 2: case 3: case 7: case 9: case 10:
            m_InputHidden = flag;
            break;
        // Types 4, 5, 6 and 8 end up here, and for them the request to hide has no effect.
        default:
            m_InputHidden = false;
            break;
    }
}

void KeyboardDelegate::updateInputHidden()
{
    // A request made while no keyboard was active waits here until the next positioning. Clearing
    // the flag makes it count once.
    if (s_InputHiddenChanged)
    {
        shouldHideInput(s_InputHiddenRequested);
        s_InputHiddenChanged = false;
    }
    m_TextField->returnKeyType = m_InputHidden ? 9 : 0;
    m_EditView->hidden = m_InputHidden;
    m_InputView->hidden = m_InputHidden;
}

appshell::Rect KeyboardDelegate::queryArea() const
{
    if (m_EditView->hidden)
        return m_Area;
    const appshell::Rect e = m_EditView->GetFrame();
    // The smallest rectangle around keyboard and edit view. A keyboard at y 280 with height 200
    // and a toolbar at y 240 with height 40 give y 240 and height 240. With a hidden edit view
    // only the keyboard's area counts.
    const double x0 = std::min(m_Area.origin.x, e.origin.x), y0 = std::min(m_Area.origin.y, e.origin.y);
    const double x1 = std::max(m_Area.origin.x + m_Area.size.width, e.origin.x + e.size.width);
    const double y1 = std::max(m_Area.origin.y + m_Area.size.height, e.origin.y + e.size.height);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

void KeyboardDelegate::querySelection(int32_t& location, int32_t& length) const
{
    // Both values count UTF-16 units, not characters, so an emoji stored as a surrogate pair
    // counts as two.
    location = (int32_t)m_InputView->selectionLocation;
    length = (int32_t)m_InputView->selectionLength;
}

void KeyboardDelegate::assignSelection(int32_t location, int32_t length)
{
    KeyboardInputView& input = ActiveInput();
    // A position outside the text is no position: the selection stays.
    if (location < 0 || length < 0 || (size_t)location + (size_t)length > input.text.size())
        return;
    // An offset between the halves of a pair would cut the character in
    // two on the next change: the selection takes the whole pair.
    size_t start = (size_t)location, end = (size_t)location + (size_t)length;
    // For "a" followed by a pair, location 2 with length 0 lies between the halves. Start moves to
    // 1 and end to 3, so the caret becomes a selection of two units.
    if (SplitsSurrogatePair(input.text, start))
        --start;
    if (SplitsSurrogatePair(input.text, end))
        ++end;
    input.selectionLocation = start;
    input.selectionLength = end - start;
}

std::string KeyboardDelegate::getText() const
{
    // After a cancel the input still holds the edited text; only the answer given here goes back
    // to the initial one.
    return KeyboardTextToUtf8(m_Status == 2 ? m_InitialText : ActiveInput().text);
}

void KeyboardDelegate::setText(const std::string& utf8) { ActiveInput().SetText(KeyboardTextFromUtf8(utf8)); }

bool KeyboardDelegate::shouldChangeText(KeyboardInputView& input, size_t location, size_t length,
                                        const std::u16string& replacement)
{
    // The check works on a copy and may rewrite it. A changed copy replaces the whole text here
    // and puts the caret at its end. The result tells the caller whether to carry out the edit
    // itself, so callers must not touch the text when it is false.
    std::u16string result = input.text;
    const bool allowed = KeyboardShouldChangeText(result, location, length, replacement, m_CharacterLimit);
    if (result != input.text)
        ActiveInput().SetText(std::move(result));
    return allowed;
}

bool KeyboardDelegate::typeText(const std::string& utf8)
{
    KeyboardInputView& input = *m_InputView;
    if (!input.IsFirstResponder())
        return false;
    const std::u16string replacement = KeyboardTextFromUtf8(utf8);
    const size_t location = input.selectionLocation, length = input.selectionLength;
    if (shouldChangeText(input, location, length, replacement))
    {
        // With "abc" and "b" selected, typing "xy" gives "axyc" and the caret at 3.
        input.text.replace(location, length, replacement);
        input.selectionLocation = location + replacement.size();
        input.selectionLength = 0;
    }
    // True means that the keyboard took the input, even if the check refused the change. False is
    // returned only when the input is not editing.
    return true;
}

bool KeyboardDelegate::pressEditKey(appshell::Keyboard::EditKey key)
{
    KeyboardInputView& input = *m_InputView;
    if (!input.IsFirstResponder())
        return false;
    switch (key)
    {
        case appshell::Keyboard::kReturn:
            textFieldShouldReturn();
            break;
        case appshell::Keyboard::kEscape:
            textInputCancel();
            break;
        case appshell::Keyboard::kBackspace:
        {
            size_t location = input.selectionLocation, length = input.selectionLength;
            if (length == 0)
            {
                // Nothing stands before the caret, so the text stays as it is, yet the key still
                // counts as handled.
                if (location == 0)
                    break;
                // The character before the caret, both halves of a pair.
                length = 1;
                --location;
                // With "a" and a pair, the caret at 3 first steps to 2, between the halves. One
                // more step gives location 1 and length 2, and the pair goes as a whole.
                if (SplitsSurrogatePair(input.text, location))
                {
                    --location;
                    ++length;
                }
            }
            // Deleting passes the same check as typing, with an empty replacement.
            if (shouldChangeText(input, location, length, std::u16string()))
            {
                input.text.erase(location, length);
                input.selectionLocation = location;
                input.selectionLength = 0;
            }
            break;
        }
    }
    return true;
}

void IosShellKeyboardSetParams(int type, int autocorrection, int multiline, int secure, int alert, const char* text,
                               const char* placeholder, int characterLimit)
{
    // Maps the caller's index to the view's keyboard type. Most entries map to themselves, but
    // index 8 becomes 0 and index 11 becomes 8.
    static const int64_t kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 8};
    KeyboardParam p;
    p.hasText = text != nullptr;
    p.text = text != nullptr ? text : "";
    p.placeholder = placeholder != nullptr ? placeholder : "";
    // An index outside the table is the default keyboard.
    p.keyboardType = type >= 0 && type < (int)(sizeof(kTypes) / sizeof(kTypes[0])) ? kTypes[type] : 0;
    // The sense is turned around: 0 from the caller becomes 1, and anything else becomes 0.
    p.autocorrectionType = autocorrection == 0 ? 1 : 0;
    p.appearance = alert == 0 ? 0 : 1;
    p.multiline = multiline != 0;
    p.secure = secure != 0;
    p.characterLimit = characterLimit;
    KeyboardDelegate::Instance().setKeyboardParams(p);
}

void IosShellKeyboardShow()
{
    // Without a delegate there are no parameters to show, so the call does nothing.
    // IosShellKeyboardSetParams must have run before.
    if (KeyboardDelegate* k = KeyboardDelegate::Existing())
        k->show();
}

void IosShellKeyboardHide()
{
    // A hide asked for from outside counts as lost focus: an open session ends with status 3, and
    // a finished one keeps its status.
    if (KeyboardDelegate* k = KeyboardDelegate::Existing())
        k->textInputLostFocus();
}

void IosShellKeyboardSetText(const char* text) { KeyboardDelegate::Instance().setText(text != nullptr ? text : ""); }

std::string IosShellKeyboardGetText() { return KeyboardDelegate::Instance().getText(); }

bool IosShellKeyboardIsActive()
{
    KeyboardDelegate* k = KeyboardDelegate::Existing();
    return k != nullptr && k->active();
}

int IosShellKeyboardStatus()
{
    KeyboardDelegate* k = KeyboardDelegate::Existing();
    // With no delegate the answer is 2, the same as after a cancel, so a caller never sees an open
    // session that does not exist.
    return k != nullptr ? k->status() : 2;
}

void IosShellKeyboardSetInputHidden(bool flag)
{
    s_InputHiddenRequested = flag;
    s_InputHiddenChanged = true;
    KeyboardDelegate* k = KeyboardDelegate::Existing();
    // An active keyboard changes at once; otherwise the changed flag stays set until the input is
    // next positioned.
    if (k != nullptr && k->active())
        k->updateInputHidden();
}

void IosShellKeyboardSetCharacterLimit(int limit) { KeyboardDelegate::Instance().setCharacterLimit(limit); }

void IosShellKeyboardGetSelection(int* location, int* length)
{
    // Both results are written in any case, as 0 and 0 when there is no delegate. The pointers
    // must not be null.
    int32_t l = 0, n = 0;
    if (KeyboardDelegate* k = KeyboardDelegate::Existing())
        k->querySelection(l, n);
    *location = l;
    *length = n;
}

void IosShellKeyboardSetSelection(int location, int length)
{
    if (KeyboardDelegate* k = KeyboardDelegate::Existing())
        k->assignSelection(location, length);
}

bool IosShellKeyboardInputHiddenRequested() { return s_InputHiddenRequested; }

void IosShellKeyboardResetForTests()
{
    // The host view set for tests is not reset here and stays in use until SetHostViewForTests is
    // called again.
    KeyboardDelegate::DestroyForTests();
    s_InputHiddenRequested = false;
    s_InputHiddenChanged = false;
}

void KeyboardDelegate::SetHostViewForTests(appshell::View* view) { s_HostViewForTests = view; }

void ShellKeyboard::SetRequest(const appshell::KeyboardRequest& r)
{
    // c_str() is never null, so an empty request text counts as given text and clears the input.
    IosShellKeyboardSetParams(r.keyboardType, r.autocorrection ? 1 : 0, r.multiline ? 1 : 0, r.secure ? 1 : 0,
                              r.alert ? 1 : 0, r.text.c_str(), r.placeholder.c_str(), r.characterLimit);
}

void ShellKeyboard::Show(const appshell::KeyboardRequest& r)
{
    // The order matters: setting the request creates the delegate and may schedule a hide of the
    // running session, which the show then cancels.
    SetRequest(r);
    IosShellKeyboardShow();
}

void ShellKeyboard::SetActive(bool active)
{
    if (active)
        IosShellKeyboardShow();
    else
        IosShellKeyboardHide();
}

void ShellKeyboard::GetSelection(int32_t& start, int32_t& length) const
{
    int l = 0, n = 0;
    IosShellKeyboardGetSelection(&l, &n);
    start = l;
    length = n;
}

bool ShellKeyboard::TypeText(const std::string& utf8)
{
    KeyboardDelegate* k = KeyboardDelegate::Existing();
    return k != nullptr && k->typeText(utf8);
}

bool ShellKeyboard::PressEditKey(EditKey key)
{
    KeyboardDelegate* k = KeyboardDelegate::Existing();
    return k != nullptr && k->pressEditKey(key);
}
