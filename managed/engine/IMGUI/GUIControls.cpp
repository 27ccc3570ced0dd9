// The controls of VezozEngine.GUI: labels, boxes, buttons, texture drawing,
// sliders and scrollbars, groups and scroll views. Each is called once per
// GUI event with the same arguments and acts on the current event.

#include <algorithm>
#include <cmath>

#include "managed/engine/Debug.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUIClip.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/IMGUI/SliderHandler.h"
#include "managed/engine/IMGUI/TextEditor.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Input/TouchScreenKeyboard.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    namespace
    {
        // Ticks are 100 ns, so 10,000 make a millisecond: a held scrollbar button waits 250 ms
        // before its first repeat, then at least 30 ms between repeats.
        constexpr int64_t kFirstRepeatTicks = 250 * 10000;
        constexpr int64_t kRepeatTicks = 30 * 10000;

        void Seam(const char* control, Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
        {
            if (GUI::s_SeamObserver != nullptr)
                GUI::s_SeamObserver(GUI::SeamCall{control, position, content ? content->m_Text : nullptr, style});
        }

        // Read afresh on each call, so a check made after Use() sees the type Used. Both helpers
        // need a current event and do not test for null.
        EventType CurrentType() { return Event::get_current()->get_type(); }
        Vector2 MousePosition() { return Event::get_current()->get_mousePosition(); }

        mrt::Ref<mrt::String> Suffixed(const mrt::Ref<GUIStyle>& style, const char16_t* suffix)
        {
            // A style named "bar" with the suffix "thumb" gives "barthumb", the key for the skin
            // lookup. A null name counts as empty, leaving the bare suffix.
            mrt::Ref<mrt::String> name = style->get_name();
            return mrt::String::Concat(name ? name : mrt::String::Empty(), mrt::Str(suffix));
        }
    }

    // Labels, boxes and buttons ----------------------------------------------

    void GUI::Label(Rect position, mrt::Ref<mrt::String> text) { Label(position, text, CurrentSkin()->get_label()); }

    void GUI::Label(Rect position, mrt::Ref<mrt::String> text, const mrt::Ref<GUIStyle>& style)
    {
        Label(position, GUIContent::TempText(std::move(text)), style);
    }

    void GUI::Label(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        Seam("Label", position, content, style);
        GUIUtility::EnsureInGUIPass();
        DoLabel(content, position, style);
    }

    void GUI::DoLabel(const mrt::Ref<GUIContent>& content, Rect position, const mrt::Ref<GUIStyle>& style)
    {
        // A label takes no control id and acts on Repaint alone, so it can be added or dropped
        // without shifting the ids of later controls.
        if (CurrentType() != EventType::Repaint)
            return;
        style->DrawInStates(position, content, -1, {});
        mrt::Ref<mrt::String> tooltip = content ? content->get_tooltip() : nullptr;
        const Vector2 mouse = MousePosition();
        // The mouse must lie in the label and in the visible part of the clip: a label half
        // scrolled out of a view would otherwise show its tooltip over the area where it is cut
        // off.
        if (tooltip && tooltip->Length() != 0 && position.Contains(mouse) && GUIClip::get_visibleRect().Contains(mouse))
            GUIStyle::SetMouseTooltip(tooltip, position);
    }

    void GUI::Box(Rect position, mrt::Ref<mrt::String> text)
    {
        Box(position, GUIContent::TempText(std::move(text)), CurrentSkin()->get_box());
    }

    void GUI::Box(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        Seam("Box", position, content, style);
        GUIUtility::EnsureInGUIPass();
        // Taken on every event although only Repaint uses it. Ids depend on the sequence of
        // requests, so asking only sometimes would give later controls different ids on different
        // events.
        const int32_t id = GUIUtility::GetControlID(s_BoxHint, FocusType::Passive);
        if (CurrentType() == EventType::Repaint)
            style->Draw(position, content, id);
    }

    bool GUI::Button(Rect position, mrt::Ref<mrt::String> text)
    {
        return Button(position, GUIContent::TempText(std::move(text)), CurrentSkin()->get_button());
    }

    bool GUI::Button(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        Seam("Button", position, content, style);
        const int32_t id = GUIUtility::GetControlID(s_ButtonHint, FocusType::Passive, position);
        return Button(position, id, content, style);
    }

    bool GUI::Button(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        GUIUtility::EnsureInGUIPass();
        return DoButton(position, id, content, style);
    }

    bool GUI::DoButton(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        // With the on state fixed at false, the flipped state that DoControl returns on a
        // completed click is true, which reads as "pressed".
        return DoControl(position, id, false, content, style);
    }

    bool GUI::DoControl(Rect position, int32_t id, bool on, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        mrt::Ref<Event> current = Event::get_current();
        // The result is the control's new on state. It stays as it was except on a release inside
        // the control that grabbed the mouse, or on a space with keyboard focus: on=true then
        // gives false, on=false gives true.
        switch (current->get_type())
        {
            case EventType::MouseDown:
                if (position.Contains(current->get_mousePosition()))
                {
                    // The press only claims the mouse; the state flips on release, so sliding off
                    // before letting go cancels the click.
                    GrabMouseControl(id);
                    current->Use();
                }
                return on;
            case EventType::MouseUp:
                if (HasMouseControl(id))
                {
                    // The grab is given up before the position test, so a release outside also
                    // frees the mouse.
                    ReleaseMouseControl();
                    current->Use();
                    if (position.Contains(current->get_mousePosition()))
                    {
                        set_changed(true);
                        return !on;
                    }
                }
                return on;
            case EventType::MouseDrag:
                if (HasMouseControl(id))
                    current->Use();
                return on;
            case EventType::KeyDown:
                if (current->get_character() == u' ' && GUIUtility::get_keyboardControl() == id)
                {
                    current->Use();
                    set_changed(true);
                    return !on;
                }
                return on;
            case EventType::Repaint:
                style->Draw(position, content, id, on);
                return on;
            default:
                return on;
        }
    }

    bool GUI::DoRepeatButton(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, FocusType focus)
    {
        GUIUtility::EnsureInGUIPass();
        const int32_t id = GUIUtility::GetControlID(s_RepeatButtonHint, focus, position);
        mrt::Ref<Event> current = Event::get_current();
        // Held state is the hot control here, not the mouse grab DoControl uses. True comes back
        // on each Repaint while the button is held under the pointer, and once more on a release
        // inside; the press itself gives false.
        switch (current->GetTypeForControl(id))
        {
            case EventType::MouseDown:
                if (position.Contains(current->get_mousePosition()))
                {
                    GUIUtility::set_hotControl(id);
                    current->Use();
                }
                return false;
            case EventType::MouseUp:
                if (GUIUtility::get_hotControl() != id)
                    return false;
                GUIUtility::set_hotControl(0);
                current->Use();
                return position.Contains(current->get_mousePosition());
            case EventType::Repaint:
                style->Draw(position, content, id);
                return id == GUIUtility::get_hotControl() && position.Contains(current->get_mousePosition());
            default:
                return false;
        }
    }

    // Texture drawing --------------------------------------------------------

    void GUI::DrawTexture(Rect position, const mrt::Ref<Texture>& image) { DrawTexture(position, image, ScaleMode::StretchToFill); }
    void GUI::DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode)
    {
        DrawTexture(position, image, scaleMode, true);
    }
    void GUI::DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend)
    {
        DrawTexture(position, image, scaleMode, alphaBlend, 0.0f);
    }
    void GUI::DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
    {
        DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, get_color(), 0.0f, 0.0f);
    }
    void GUI::DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                          Color color, float borderWidth, float borderRadius)
    {
        DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, color, Vector4::get_one() * borderWidth, borderRadius);
    }
    void GUI::DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                          Color color, Vector4 borderWidths, float borderRadius)
    {
        DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, color, borderWidths, Vector4::get_one() * borderRadius);
    }

    void GUI::DrawTexture(Rect position, const mrt::Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                          Color color, Vector4 borderWidths, Vector4 borderRadiuses)
    {
        GUIUtility::EnsureInGUIPass();
        // Tested before the texture, so a null texture warns on Repaint and not on the other
        // events.
        if (CurrentType() != EventType::Repaint)
            return;
        if (!VezozEngine::Object::op_Implicit(image))
        {
            Debug::LogWarning(mrt::Str("GUI.DrawTexture: texture is null"));
            return;
        }
        // An aspect of 0 asks for the texture's own. The casts matter: 100 by 200 gives 0.5, where
        // integer division would give 0.
        if (imageAspect == 0.0f)
            imageAspect = (float)image->get_width() / (float)image->get_height();
        mrt::Ref<mrt::Object> material;
        if (borderWidths != Vector4::get_zero() || borderRadiuses != Vector4::get_zero())
            material = get_roundedRectMaterial();
        else
            material = alphaBlend ? get_blendMaterial() : get_blitMaterial();
        mrt::Ref<Material> held = mrt::As<Material>(material);
        Internal_DrawTextureArguments args;
        // Zeroed first because a scale mode that ComputeScaledTextureRects does not list leaves
        // both rectangles untouched.
        args.screenRect = Rect::get_zero();
        args.sourceRect = Rect::get_zero();
        ComputeScaledTextureRects(position, scaleMode, imageAspect, args.screenRect, args.sourceRect);
        args.color = color;
        args.borderWidths = borderWidths;
        args.cornerRadiuses = borderRadiuses;
        args.pass = 0;
        // Both are bare pointers. image and held keep the objects referenced until the draw call
        // returns, so args must not be kept beyond it.
        args.texture = image.Get();
        args.mat = held.Get();
        Graphics::Internal_DrawTexture(args);
    }

    bool GUI::ComputeScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect, Rect& outScreenRect,
                                        Rect& outSourceRect)
    {
        // Aspects are width over height, and source rectangles are fractions of the texture from 0
        // to 1.
        const float destAspect = position.get_width() / position.get_height();
        switch (scaleMode)
        {
            case ScaleMode::StretchToFill:
                outScreenRect = position;
                outSourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
                return true;
            case ScaleMode::ScaleAndCrop:
                outScreenRect = position;
                if (destAspect > imageAspect)
                {
                    // The target is wider than the image, so the full width is used and the height
                    // is cropped evenly. For a 200 by 100 target and a square image, stretch is
                    // 0.5 and the source is (0, 0.25, 1, 0.5).
                    const float stretch = imageAspect / destAspect;
                    outSourceRect = Rect(0.0f, (1.0f - stretch) * 0.5f, 1.0f, stretch);
                }
                else
                {
                    const float stretch = destAspect / imageAspect;
                    outSourceRect = Rect(0.5f - stretch * 0.5f, 0.0f, stretch, 1.0f);
                }
                return true;
            case ScaleMode::ScaleToFit:
                outSourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
                if (destAspect > imageAspect)
                {
                    // The whole image is kept and space stays free left and right. For a 200 by
                    // 100 target at x 0 and a square image, the screen rectangle starts at x 50
                    // and is 100 by 100.
                    const float stretch = imageAspect / destAspect;
                    outScreenRect = Rect(position.get_xMin() + position.get_width() * (1.0f - stretch) * 0.5f, position.get_yMin(),
                                         stretch * position.get_width(), position.get_height());
                }
                else
                {
                    const float stretch = destAspect / imageAspect;
                    outScreenRect = Rect(position.get_xMin(), position.get_yMin() + position.get_height() * (1.0f - stretch) * 0.5f,
                                         position.get_width(), stretch * position.get_height());
                }
                return true;
        }
        return false;
    }

    // Sliders and scrollbars -------------------------------------------------

    float GUI::Slider(Rect position, float value, float size, float start, float end, const mrt::Ref<GUIStyle>& slider,
                      const mrt::Ref<GUIStyle>& thumb, bool horiz, int32_t id)
    {
        GUIUtility::EnsureInGUIPass();
        // Id 0 asks the slider to take its own. Scroller passes one in, because it needs the same
        // id to tell its step buttons from another scrollbar's.
        if (id == 0)
            id = GUIUtility::GetControlID(s_SliderHint, FocusType::Passive, position);
        SliderHandler handler{position, value, size, start, end, slider, thumb, horiz, id};
        return handler.Handle();
    }

    float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                   const mrt::Ref<GUIStyle>& style)
    {
        mrt::Ref<GUISkin> skin = get_skin();
        // The parts are found in the skin by the bar's style name, such as "bar" with
        // "barleftbutton" and "barrightbutton", so a renamed style needs its part styles renamed
        // with it.
        return Scroller(position, value, size, leftValue, rightValue, style, skin->GetStyle(Suffixed(style, u"thumb")),
                        skin->GetStyle(Suffixed(style, u"leftbutton")), skin->GetStyle(Suffixed(style, u"rightbutton")), true);
    }

    float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                 const mrt::Ref<GUIStyle>& style)
    {
        mrt::Ref<GUISkin> skin = get_skin();
        return Scroller(position, value, size, topValue, bottomValue, style, skin->GetStyle(Suffixed(style, u"thumb")),
                        skin->GetStyle(Suffixed(style, u"upbutton")), skin->GetStyle(Suffixed(style, u"downbutton")), false);
    }

    float GUI::Scroller(Rect position, float value, float size, float leftValue, float rightValue, const mrt::Ref<GUIStyle>& slider,
                        const mrt::Ref<GUIStyle>& thumb, const mrt::Ref<GUIStyle>& leftButton, const mrt::Ref<GUIStyle>& rightButton,
                        bool horiz)
    {
        GUIUtility::EnsureInGUIPass();
        // The order of ids is fixed: the slider here, then the two step buttons through
        // DoRepeatButton. TakeScrollbarIds asks for the same three, so a change here needs the
        // same change there.
        const int32_t id = GUIUtility::GetControlID(s_SliderHint, FocusType::Passive, position);
        Rect sliderRect, first, second;
        if (horiz)
        {
            // The buttons take the ends and the track gets the rest. At x 0 and width 200 with
            // 20-wide buttons, the track runs from 20 to 180 and the second button starts at 180.
            const float l = leftButton->get_fixedWidth();
            const float r = rightButton->get_fixedWidth();
            sliderRect = Rect(position.get_x() + l, position.get_y(), position.get_width() - l - r, position.get_height());
            first = Rect(position.get_x(), position.get_y(), l, position.get_height());
            second = Rect(position.get_xMax() - r, position.get_y(), r, position.get_height());
        }
        else
        {
            const float t = leftButton->get_fixedHeight();
            const float b = rightButton->get_fixedHeight();
            sliderRect = Rect(position.get_x(), position.get_y() + t, position.get_width(), position.get_height() - t - b);
            first = Rect(position.get_x(), position.get_y(), position.get_width(), t);
            second = Rect(position.get_x(), position.get_yMax() - b, position.get_width(), b);
        }
        value = Slider(sliderRect, value, size, leftValue, rightValue, slider, thumb, horiz, id);
        // Read after the slider and before the buttons: a release that the slider has used already
        // reads Used and does not count, while one used by a button is noticed below.
        const bool wasMouseUp = CurrentType() == EventType::MouseUp;
        // The sign follows the range, so the first button moves towards leftValue either way: with
        // 0 to 100 it subtracts 10, with 100 to 0 it adds 10.
        const float step = leftValue < rightValue ? 10.0f : -10.0f;
        if (ScrollerStepButton(id, first, leftButton))
            value -= step;
        if (ScrollerStepButton(id, second, rightButton))
            value += step;
        // A button has taken the release, so the press is over; forgetting the scroller makes the
        // next press fire at once again.
        if (wasMouseUp && CurrentType() == EventType::Used)
            s_LastScrollerId = 0;
        // value is the low edge of the visible part, so the high end leaves room for size: a range
        // of 0 to 100 with size 30 allows 0 to 70, in both directions.
        return leftValue < rightValue ? Mathf::Clamp(value, leftValue, rightValue - size)
                                      : Mathf::Clamp(value, rightValue, leftValue - size);
    }

    bool GUI::ScrollerStepButton(int32_t scrollerID, Rect rect, const mrt::Ref<GUIStyle>& style)
    {
        if (!DoRepeatButton(rect, GUIContent::none(), style, FocusType::Passive))
            return false;
        // Both buttons of a bar share the scroller's id, so this tells bars apart, not buttons.
        const bool firstPress = s_LastScrollerId != scrollerID;
        s_LastScrollerId = scrollerID;
        bool fire = false;
        const int64_t now = NowTicks();
        if (firstPress)
        {
            fire = true;
            // A press first seen at 0 ms fires at once and sets the next repeat to 250 ms. A
            // repaint at 100 ms does nothing, one at 255 ms fires and moves the time to 285 ms.
            nextRepeatTime = now + kFirstRepeatTicks;
        }
        else if (now >= nextRepeatTime)
        {
            fire = true;
            // Counted from now and not from the missed due time, so a slow frame does not cause a
            // burst of catch-up steps.
            nextRepeatTime = now + kRepeatTicks;
        }
        // Repeats are driven by Repaint events, so another one is asked for while the button is
        // held; with a still mouse none might come.
        if (CurrentType() == EventType::Repaint)
            InternalRepaintEditorWindow();
        return fire;
    }

    // Text fields --------------------------------------------------------------

    namespace
    {
        void CutToLength(const mrt::Ref<GUIContent>& content, int32_t maxLength)
        {
            mrt::Ref<mrt::String> text = content->get_text();
            // A negative limit means no limit, and 0 empties the text. "hello" with a limit of 3
            // becomes "hel"; null text is left alone.
            if (maxLength >= 0 && text && text->Length() > maxLength)
                content->set_text(text->Substring(0, maxLength));
        }
    }

    mrt::Ref<mrt::String> GUI::TextField(Rect position, mrt::Ref<mrt::String> text)
    {
        mrt::Ref<GUIContent> content = GUIContent::TempText(std::move(text));
        const int32_t id = GUIUtility::GetControlID(0, FocusType::Keyboard, position);
        DoTextField(position, id, content, false, -1, get_skin()->get_textField());
        // The field edits the shared temporary in place, so its text is read out before another
        // control can refill it.
        return content->get_text();
    }

    void GUI::DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                          const mrt::Ref<GUIStyle>& style)
    {
        Seam("TextField", position, content, style);
        // The observer is called in this overload alone, so the longer ones do not report the same
        // field again. Null secureText means an ordinary field.
        DoTextField(position, id, content, multiline, maxLength, style, nullptr);
    }

    void GUI::DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                          const mrt::Ref<GUIStyle>& style, const mrt::Ref<mrt::String>& secureText)
    {
        DoTextField(position, id, content, multiline, maxLength, style, secureText, 0);
    }

    void GUI::DoTextField(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline, int32_t maxLength,
                          const mrt::Ref<GUIStyle>& style, const mrt::Ref<mrt::String>& secureText, char16_t maskChar)
    {
        GUIUtility::EnsureInGUIPass();
        CutToLength(content, maxLength);
        // The editor is looked up by type and id and carries what lasts between events, such as
        // the keyboard it has open. The same field must therefore get the same id on each event.
        mrt::Ref<TextEditor> editor =
            mrt::Cast<TextEditor>(GUIUtility::GetStateObject(mrt::TypeOf<TextEditor>::Get()->GetTypeObject(), id));
        // The caller owns the text: the editor is reloaded from content on each event, and edits
        // count only once they are written back to content.
        editor->set_text(content->get_text());
        editor->SaveUndoState();
        editor->set_position(position);
        editor->style = style;
        editor->multiline = multiline;
        editor->controlID = id;
        editor->CheckFocusChange();
        if (TouchScreenKeyboard::get_isSupported())
            HandleTouchTextFieldEvent(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
        else
            HandleDesktopTextFieldEvent(position, id, content, multiline, maxLength, style, editor);
        editor->UpdateScrollForEvent();
    }

    void GUI::HandleTouchTextFieldEvent(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline,
                                        int32_t maxLength, const mrt::Ref<GUIStyle>& style, const mrt::Ref<mrt::String>& secureText,
                                        char16_t maskChar, const mrt::Ref<TextEditor>& editor)
    {
        mrt::Ref<Event> current = Event::get_current();
        switch (current->get_type())
        {
            case EventType::MouseDown:
                if (!position.Contains(current->get_mousePosition()))
                    break;
                GUIUtility::set_hotControl(id);
                // Another field still owns the on-screen keyboard. Its editor must let go, or it
                // would keep copying the keyboard's text into its own content on Repaint.
                if (s_OnScreenKeyboardField != -1 && s_OnScreenKeyboardField != id)
                {
                    mrt::Ref<TextEditor> other = mrt::Cast<TextEditor>(
                        GUIUtility::GetStateObject(mrt::TypeOf<TextEditor>::Get()->GetTypeObject(), s_OnScreenKeyboardField));
                    other->keyboardOnScreen = nullptr;
                }
                s_OnScreenKeyboardField = id;
                if (GUIUtility::get_keyboardControl() != id)
                    GUIUtility::set_keyboardControl(id);
                editor->keyboardOnScreen = TouchScreenKeyboard::Open(secureText ? secureText : content->get_text(),
                                                                     TouchScreenKeyboardType::Default, true, multiline, secureText != nullptr);
                current->Use();
                break;
            case EventType::Repaint:
            {
                // The keyboard is polled on Repaint: its text goes into content each time, but the
                // change flag is raised only when a non-zero status ends the session.
                if (mrt::Ref<TouchScreenKeyboard> keyboard = mrt::As<TouchScreenKeyboard>(editor->keyboardOnScreen))
                {
                    content->set_text(keyboard->get_text());
                    CutToLength(content, maxLength);
                    if (keyboard->get_status() != 0)
                    {
                        editor->keyboardOnScreen = nullptr;
                        set_changed(true);
                    }
                }
                // The real text is set aside, swapped for the mask during the draw and put back,
                // so the caller does not read mask characters as input.
                mrt::Ref<mrt::String> clear = content->get_text();
                if (secureText)
                    content->set_text(MaskPasswordText(clear, maskChar));
                style->Draw(position, content, id, false);
                content->set_text(clear);
                break;
            }
            default:
                break;
        }
    }

    void GUI::HandleDesktopTextFieldEvent(Rect position, int32_t id, const mrt::Ref<GUIContent>& content, bool multiline,
                                          int32_t maxLength, const mrt::Ref<GUIStyle>& style, const mrt::Ref<TextEditor>& editor)
    {
        mrt::Ref<Event> current = Event::get_current();
        bool change = false;
        // Sampled before the switch, so on the press that gives focus it still holds the old
        // answer. That suits KeyDown and Repaint, the cases that use it; the code after the switch
        // asks again.
        const bool focused = GUIUtility::get_keyboardControl() == id;
        switch (current->get_type())
        {
            case EventType::MouseDown:
                if (!position.Contains(current->get_mousePosition()))
                    break;
                GUIUtility::set_hotControl(id);
                GUIUtility::set_keyboardControl(id);
                editor->m_HasFocus = true;
                // The cursor is placed first because the word and paragraph selections below start
                // from it.
                editor->MoveCursorToPoint(current->get_mousePosition());
                if (current->get_clickCount() == 2 && get_skin()->get_settings()->get_doubleClickSelectsWord())
                {
                    editor->SelectWordAtCursor();
                    editor->set_doubleClickSnapping(TextEditor::WORDS);
                    editor->set_MouseDragSelectsWholeWords(true);
                }
                if (current->get_clickCount() == 3 && get_skin()->get_settings()->get_tripleClickSelectsLine())
                {
                    editor->SelectParagraphAtCursor();
                    editor->set_MouseDragSelectsWholeWords(true);
                    editor->set_doubleClickSnapping(TextEditor::PARAGRAPHS);
                }
                current->Use();
                break;
            case EventType::MouseDrag:
                if (GUIUtility::get_hotControl() != id)
                    break;
                if (current->get_shift())
                    editor->MoveCursorToPoint(current->get_mousePosition());
                else
                    editor->ExtendSelectionToPoint(current->get_mousePosition());
                current->Use();
                break;
            case EventType::MouseUp:
                if (GUIUtility::get_hotControl() != id)
                    break;
                // Whole-word dragging lasts for one press; left on, it would affect the next
                // single-click drag.
                editor->set_MouseDragSelectsWholeWords(false);
                GUIUtility::set_hotControl(0);
                current->Use();
                break;
            case EventType::KeyDown:
            {
                if (!focused)
                    return;
                if (editor->HandleEditKey(current))
                {
                    current->Use();
                    content->set_text(editor->get_text());
                    change = true;
                    break;
                }
                const char16_t c = current->get_character();
                // Tab is not typed into the field, and the event stays unused for others to
                // handle.
                if (current->get_keyCode() == 9 || c == u'\t')
                    return;
                // A newline in a single-line field is likewise left unused, so the surrounding
                // code can react to Enter. With Alt held it goes on to be inserted.
                if (c == u'\n' && !multiline && !current->get_alt())
                    return;
                mrt::Ref<Font> font = style->get_font();
                if (!VezozEngine::Object::op_Implicit(font))
                    font = get_skin()->get_font();
                // A newline needs no glyph. Other characters are inserted only if the style's
                // font, or the skin's as a fallback, has them; a non-zero one it lacks is dropped
                // with the event left unused.
                if (c == u'\n' || (VezozEngine::Object::op_Implicit(font) && font->HasCharacter(c)))
                {
                    editor->InsertCharacter(c);
                    change = true;
                }
                else if (c == 0)
                {
                    mrt::Ref<mrt::String> composition = Input::get_compositionString();
                    if (composition && composition->Length() > 0)
                    {
                        editor->ReplaceSelection(mrt::String::Empty());
                        change = true;
                    }
                    current->Use();
                }
                break;
            }
            case EventType::Repaint:
                if (focused)
                    editor->DrawWithCursor(content->get_text());
                else
                    style->Draw(position, content, id, false);
                break;
            default:
                break;
        }
        // Asked again so that the press that has just focused the field counts too.
        if (GUIUtility::get_keyboardControl() == id)
            GUIUtility::set_textFieldInput(true);
        if (change)
        {
            set_changed(true);
            // The editor's text may now exceed the limit; it is cut in content, and the editor
            // picks up the shorter text on its next load. With a limit of 5, typing "!" after
            // "hello" leaves "hello".
            content->set_text(editor->get_text());
            CutToLength(content, maxLength);
            current->Use();
        }
    }

    mrt::Ref<mrt::String> GUI::MaskPasswordText(const mrt::Ref<mrt::String>& password, char16_t maskChar)
    {
        const EventType type = CurrentType();
        if (type != EventType::Repaint && type != EventType::MouseDown)
            return password;
        const int32_t length = password ? password->Length() : 0;
        // One mask character per UTF-16 unit: "abc" with '*' gives "***", and null gives an empty
        // string. The temporary lives to the end of the statement, so the view is valid while Str
        // reads it.
        return mrt::Str(std::u16string_view(std::u16string((size_t)length, maskChar)));
    }

    // Groups and scroll views ------------------------------------------------

    mrt::Stack& GUI::OpenScrollViews()
    {
        // One stack for the process, not deleted at exit. Nested views close innermost first, so
        // the top is the view EndScrollView has to finish.
        static mrt::Ref<mrt::Stack>* s_Open = new mrt::Ref<mrt::Stack>(mrt::New<mrt::Stack>());
        return **s_Open;
    }

    void GUI::BeginGroup(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        BeginGroup(position, content, style, Vector2(0.0f, 0.0f));
    }

    void GUI::BeginGroup(Rect position, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, Vector2 scrollOffset)
    {
        Seam("BeginGroup", position, content, style);
        GUIUtility::EnsureInGUIPass();
        const int32_t id = GUIUtility::GetControlID(s_GroupHint, FocusType::Passive);
        // Compared by identity with the shared none objects: a group with neither content nor
        // style does not draw or claim the mouse. A different object that is also empty counts as
        // visible.
        if (content.Get() != GUIContent::none().Get() || style.Get() != GUIStyle::get_none().Get())
        {
            if (CurrentType() == EventType::Repaint)
                style->Draw(position, content, id);
            else if (position.Contains(MousePosition()))
                GUIUtility::set_mouseUsed(true);
        }
        // Pushed whatever was drawn, because EndGroup pops on every event too. The tests above
        // come first, as position is in the coordinates outside the group.
        GUIClip::Push(position, scrollOffset, Vector2(0.0f, 0.0f), false);
    }

    void GUI::EndGroup()
    {
        Seam("EndGroup", Rect::get_zero(), nullptr, nullptr);
        GUIUtility::EnsureInGUIPass();
        GUIClip::Pop();
    }

    namespace
    {
        // What a scrollbar takes in place of itself: its three ids.
        void TakeScrollbarIds()
        {
            GUIUtility::GetControlID(GUI::s_SliderHint, FocusType::Passive);
            GUIUtility::GetControlID(GUI::s_RepeatButtonHint, FocusType::Passive);
            GUIUtility::GetControlID(GUI::s_RepeatButtonHint, FocusType::Passive);
        }
    }

    Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                 bool alwaysShowVertical, const mrt::Ref<GUIStyle>& horizontalScrollbar,
                                 const mrt::Ref<GUIStyle>& verticalScrollbar, const mrt::Ref<GUIStyle>& background)
    {
        Seam("BeginScrollView", position, nullptr, background);
        GUIUtility::EnsureInGUIPass();
        const int32_t id = GUIUtility::GetControlID(s_ScrollViewHint, FocusType::Passive);
        mrt::Ref<ScrollViewState> state =
            mrt::Cast<ScrollViewState>(GUIUtility::GetStateObject(mrt::TypeOf<ScrollViewState>::Get()->GetTypeObject(), id));
        // A wheel movement handled in EndScrollView cannot be returned to the caller there, so it
        // is left in the state and overrides the caller's position once, on the next call.
        if (state->apply)
        {
            scrollPosition = state->scrollPosition;
            state->apply = false;
        }
        state->position = position;
        state->scrollPosition = scrollPosition;
        state->visibleRect = viewRect;
        state->viewRect = viewRect;
        state->visibleRect.set_width(position.get_width());
        state->visibleRect.set_height(position.get_height());
        // Pushed on every event, Layout and Used included, to match the Pop in EndScrollView.
        OpenScrollViews().Push(state);

        Rect clip = position;
        const mrt::Ref<GUIStyle> none = GUIStyle::get_none();
        switch (CurrentType())
        {
            case EventType::Layout:
                // Nothing is measured on Layout, but the ids of two bars are still taken, so
                // controls after this point get the same ids as on the events that draw or handle
                // bars.
                TakeScrollbarIds();
                TakeScrollbarIds();
                break;
            case EventType::Used:
                break;
            default:
            {
                bool needsHorizontal = alwaysShowHorizontal;
                bool needsVertical = alwaysShowVertical;
                // The visible part gives the bar's margin back; the clip loses it.
                auto applyHorizontal = [&] {
                    // With a height of 200, a fixed height of 15 and a top margin of 1, the
                    // visible part becomes 186 and the clip 184.
                    const float fixed = horizontalScrollbar->get_fixedHeight();
                    const float margin = (float)horizontalScrollbar->get_margin()->get_top();
                    state->visibleRect.set_height(position.get_height() - fixed + margin);
                    clip.set_height(clip.get_height() - (fixed + margin));
                };
                if (needsHorizontal || viewRect.get_width() > clip.get_width())
                {
                    needsHorizontal = true;
                    applyHorizontal();
                }
                // Tested against the clip after a horizontal bar has taken its share, so one bar
                // can bring the other: in 100 by 100 with a bar taking 16, a view 90 high no
                // longer fits the remaining 84.
                if (needsVertical || viewRect.get_height() > clip.get_height())
                {
                    needsVertical = true;
                    const float fixed = verticalScrollbar->get_fixedWidth();
                    const float margin = (float)verticalScrollbar->get_margin()->get_left();
                    state->visibleRect.set_width(position.get_width() - fixed + margin);
                    clip.set_width(clip.get_width() - (fixed + margin));
                    // The reverse case: the vertical bar has narrowed the clip and the view no
                    // longer fits across. The flag keeps the bar's height from being taken off the
                    // clip twice.
                    if (!needsHorizontal && viewRect.get_width() > clip.get_width())
                    {
                        needsHorizontal = true;
                        applyHorizontal();
                    }
                }
                if (CurrentType() == EventType::Repaint && background.Get() != none.Get())
                    background->DrawInStates(position, GUIContent::none(), -1,
                                             {.isHover = position.Contains(MousePosition()), .on = needsHorizontal && needsVertical});

                if (needsHorizontal && horizontalScrollbar.Get() != none.Get())
                {
                    const float h = horizontalScrollbar->get_fixedHeight();
                    // As wide as the clip, so it stops short of a vertical bar. With a clip of 184
                    // and a view 500 wide, the position can reach 316. min covers a bar shown for
                    // a view that fits: size is then the whole view and the position stays 0.
                    scrollPosition.x = HorizontalScrollbar(Rect(position.get_x(), position.get_yMax() - h, clip.get_width(), h),
                                                           scrollPosition.x, std::min(clip.get_width(), viewRect.get_width()), 0.0f,
                                                           viewRect.get_width(), horizontalScrollbar);
                }
                else
                {
                    // The three ids are taken even without a bar, or later ids would change when a
                    // bar appears.
                    TakeScrollbarIds();
                    // A real style without a bar means that the view fits, so the position goes to
                    // 0. With the empty style the view can still scroll without a bar: a 500-wide
                    // view in 200 allows 0 to 300.
                    scrollPosition.x = horizontalScrollbar.Get() != none.Get()
                                           ? 0.0f
                                           : Mathf::Clamp(scrollPosition.x, 0.0f,
                                                          std::max(viewRect.get_width() - position.get_width(), 0.0f));
                }
                if (needsVertical && verticalScrollbar.Get() != none.Get())
                {
                    const float w = verticalScrollbar->get_fixedWidth();
                    // Placed to the right of the narrowed clip, past the bar's left margin, and as
                    // high as the clip so that it ends above a horizontal bar. It must follow the
                    // horizontal one to keep the id order.
                    scrollPosition.y = VerticalScrollbar(
                        Rect(clip.get_xMax() + (float)verticalScrollbar->get_margin()->get_left(), clip.get_y(), w, clip.get_height()),
                        scrollPosition.y, std::min(clip.get_height(), viewRect.get_height()), 0.0f, viewRect.get_height(),
                        verticalScrollbar);
                }
                else
                {
                    TakeScrollbarIds();
                    scrollPosition.y = verticalScrollbar.Get() != none.Get()
                                           ? 0.0f
                                           : Mathf::Clamp(scrollPosition.y, 0.0f,
                                                          std::max(viewRect.get_height() - position.get_height(), 0.0f));
                }
                break;
            }
        }
        // Scrolling forward moves the content back, hence the minus signs, and viewRect's origin
        // is brought to the clip's corner. The offset is rounded but the returned position is not:
        // with an origin of 0, 12.4 shifts by -12 and still returns 12.4.
        GUIClip::Push(clip,
                      Vector2(Mathf::Round(-scrollPosition.x - viewRect.get_x()), Mathf::Round(-scrollPosition.y - viewRect.get_y())),
                      Vector2(0.0f, 0.0f), false);
        return scrollPosition;
    }

    void GUI::EndScrollView(bool handleScrollWheel)
    {
        Seam("EndScrollView", Rect::get_zero(), nullptr, nullptr);
        GUIUtility::EnsureInGUIPass();
        mrt::Stack& open = OpenScrollViews();
        mrt::Ref<ScrollViewState> state = mrt::Cast<ScrollViewState>(open.Peek());
        // The clip goes first, so that the mouse is compared with position in the coordinates
        // outside the view, where position was given.
        GUIClip::Pop();
        open.Pop();
        mrt::Ref<Event> current = Event::get_current();
        if (handleScrollWheel && current->get_type() == EventType::ScrollWheel && state->position.Contains(current->get_mousePosition()))
        {
            const Vector2 delta = current->get_delta();
            Vector2& scroll = state->scrollPosition;
            // One wheel unit scrolls by 20, so a delta of 3 moves 60. The limit is the amount by
            // which the view exceeds the visible part.
            scroll.x = Mathf::Clamp(scroll.x + delta.x * 20.0f, 0.0f, state->viewRect.get_width() - state->visibleRect.get_width());
            scroll.y = Mathf::Clamp(scroll.y + delta.y * 20.0f, 0.0f, state->viewRect.get_height() - state->visibleRect.get_height());
            // A view smaller than the visible part makes the limit negative, and this brings the
            // result back to 0.
            scroll.x = std::max(scroll.x, 0.0f);
            scroll.y = std::max(scroll.y, 0.0f);
            state->apply = true;
            // Using the event stops an outer scroll view, whose EndScrollView runs later, from
            // scrolling as well.
            current->Use();
        }
    }
}
