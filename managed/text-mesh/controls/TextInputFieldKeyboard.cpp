// The on-screen keyboard road (the keyboard owns the text while the field
// is focused; the per-frame step copies it back through the filter) and the
// label's movement inside the viewport: keeping the caret visible, the
// vertical scrollbar, the mouse wheel and the page keys.

#include "managed/text-mesh/controls/TextInputField.h"

#include <algorithm>

#include "managed/ui/EventSystems/EventData.h"

namespace VezozEngine::TextMesh
{
    // Copies what the on-screen keyboard holds into the field and slides the label under its
    // viewport. The per-frame step first serves the two deferred requests, pendingActivation and
    // scrollbarDirty, and then compares the keyboard's text with the field's. A difference is
    // rebuilt through the filter, and that rebuild may submit and end editing, so focus and
    // keyboard are tested again after it. The scrolling methods share scrollValue as a fraction
    // from 0 to 1, and scrollbarSyncing tells the scrollbar's own echo from a user's drag.
    void MTX_TextInputField::LateUpdate()
    {
        if (pendingActivation)
        {
            pendingActivation = false;
            if (!focused)
            {
                // Activate may open the keyboard, so reading it back waits for the next frame.
                Activate();
                return;
            }
        }
        // This stands before the focus test because Deactivate also raises scrollbarDirty, and by
        // then the field has lost focus.
        if (scrollbarDirty)
        {
            SyncScrollbar();
            scrollbarDirty = false;
        }
        if (!TouchScreenKeyboard::get_isSupported() || !focused)
            return;
        AlignCaretRect();
        if (!keyboard)
        {
            OnDeselect(nullptr);
            return;
        }
        if (!keyboard->get_active())
        {
            // A locked field takes nothing from the closing keyboard; its own text stands.
            if (!locked)
            {
                // Text typed in the frame the keyboard closed still goes
                // through the filter and the limit, as every other frame's.
                if (!mrt::String::Equals(keyboard->get_text(), text))
                {
                    CopyBackKeyboardText();
                    // A line break in that last text may already have submitted and deselected the
                    // field; going on would submit twice or use a keyboard that is gone.
                    if (!focused || !keyboard)
                        return;
                }
                set_Text(keyboard->get_text());
            }
            // Set before OnDeselect, because Deactivate reads cancelled to decide whether the text
            // from before editing comes back.
            if (keyboard->get_wasCanceled())
                cancelled = true;
            // Submitting comes before deselecting: with focus already lost, OnSubmit would set
            // pendingActivation and the field would open again.
            if (keyboard->get_done())
                OnSubmit(nullptr);
            OnDeselect(nullptr);
            return;
        }
        const mrt::Ref<mrt::String> typed = keyboard->get_text();
        if (!mrt::String::Equals(typed, text))
        {
            // The keyboard accepts typing even for a locked field, so the field's text is written
            // over it.
            if (locked)
                keyboard->set_text(text);
            else
            {
                CopyBackKeyboardText();
                // A line break of a submitting field ended editing.
                if (!focused || !keyboard)
                    return;
            }
        }
        if (keyboard && keyboard->get_done())
        {
            if (keyboard->get_wasCanceled())
                cancelled = true;
            OnDeselect(nullptr);
        }
    }

    // Rebuilds the whole text from the keyboard's, so the filter and the
    // limit are applied to all of it, and hands the keyboard the result.
    void MTX_TextInputField::CopyBackKeyboardText()
    {
        // The original is kept for the comparison at the end, since text itself is emptied and
        // grown again character by character.
        const mrt::Ref<mrt::String> typed = keyboard->get_text();
        const std::u16string chars(typed ? typed->View() : std::u16string_view());
        text = mrt::String::Empty();
        std::u16string built;
        for (char16_t c : chars)
        {
            // Carriage return and code 3 are folded into the line feed, so the line-mode tests
            // below have one character to look for.
            if (c == u'\r' || c == 3)
                c = u'\n';
            // The external validator writes an accepted character into the
            // text itself: appending its answer again would double it.
            const bool validatorWrites = !charFilterCallback && charFilter == CharFilterMode::ExternalValidator;
            // A callback takes precedence over charFilter. Either one sees the text accepted so
            // far and its end as the position, not the keyboard's full text.
            if (charFilterCallback)
                c = charFilterCallback->Invoke(text, text->Length(), c);
            else if (charFilter != CharFilterMode::NoFilter)
                c = FilterChar(text, text->Length(), c);
            // The break submits what precedes it and drops the rest: "ab", a line feed and "cd"
            // submit "ab". OnDeselect can clear keyboard, so callers must test it before using it
            // again.
            if (c == u'\n' && lineMode == LineMode::MultiLineSubmit)
            {
                keyboard->set_text(text);
                OnSubmit(nullptr);
                OnDeselect(nullptr);
                return;
            }
            // A one-line field never holds a line feed.
            if (c == u'\n' && lineMode == LineMode::OneLine)
                continue;
            // A result of 0 means the character was refused.
            if (c != 0 && !validatorWrites)
            {
                built.assign(text->View());
                built.push_back(c);
                text = mrt::String::New(built);
            }
        }
        // The limit counts accepted characters, and 0 means no limit. With Digits and a limit of
        // 3, "1a2b34" is filtered to "1234" and then cut to "123".
        if (maxLength > 0 && text->Length() > maxLength)
            text = text->Substring(0, maxLength);
        // Focus and anchor both go to the end, which leaves a caret and no selection.
        FocusTextIndex(text->Length());
        AnchorTextIndex(text->Length());
        // Without this the next LateUpdate would find the same difference again and raise another
        // change event.
        if (!mrt::String::Equals(text, typed))
            keyboard->set_text(text);
        RaiseValueChanged();
        RefreshLabel();
    }

    // ---- the label inside the viewport

    void MTX_TextInputField::MoveLabel(Vector2 delta)
    {
        const mrt::Ref<RectTransform> rect = label->get_RectTransform();
        rect->set_anchoredPosition(rect->get_anchoredPosition() + delta);
        // The caret object is a sibling of the label, not its child, so it does not follow by
        // itself.
        AlignCaretRect();
    }

    // Each test measures how far the caret sticks out of one viewport edge and moves the label
    // back by that amount. Where the caret cannot fit between two opposite edges, the later test
    // wins: left over right, bottom over top.
    void MTX_TextInputField::KeepCaretInView(bool visible, float x, float y, float height)
    {
        // Returning here leaves caretMoved and afterBackspace set for a later call.
        if (!Alive(label) || !Alive(viewport))
            return;
        const Rect r = viewport->get_rect();
        const Vector4 m = label->get_Margins();
        // Read afresh on every use, because MoveLabel changes the position between the tests.
        const auto p = [this] { return label->get_RectTransform()->get_anchoredPosition(); };
        const float thickness = static_cast<float>(caretThickness);

        // With a right edge at 100, a caret at 105, a thickness of 1 and no offset or margin, d is
        // -6 and the label moves 6 to the left.
        float d = r.get_xMax() - (x + p().x + m.z + thickness);
        if (d < 0.0f && (lineMode == LineMode::OneLine || visible))
            MoveLabel(Vector2(d, 0.0f));
        d = x + p().x - m.x - r.get_xMin();
        if (d < 0.0f)
            MoveLabel(Vector2(-d, 0.0f));
        if (get_IsMultiLine())
        {
            d = r.get_yMax() - (y + p().y + height);
            if (d < -0.0001f)
            {
                MoveLabel(Vector2(0.0f, d));
                scrollbarDirty = true;
            }
            d = y + p().y - r.get_yMin();
            if (d < 0.0f)
            {
                MoveLabel(Vector2(0.0f, -d));
                scrollbarDirty = true;
            }
        }
        if (afterBackspace)
        {
            const TextLayoutInfo* layout = Layout();
            const int32_t count = NumChars();
            if (count > 0)
            {
                // The text's left and right ends in the viewport's coordinates, margins included.
                const float first = p().x + layout->characters[0].penX - m.x;
                const float last = p().x + layout->characters[static_cast<size_t>(count - 1)].penX + m.z;
                const float c = x + p().x;
                // After a deletion, text hidden on the left is drawn back in. With a viewport from
                // -50 to 50, first at -70 and last at 20, the shift is min(30, 20) = 20. A caret
                // at or beyond the left edge allows at most half the viewport's width instead.
                if (c > r.get_xMin() + 0.0001f)
                {
                    if (first < r.get_xMin() && last < r.get_xMax())
                        MoveLabel(Vector2(std::min(r.get_xMax() - last, r.get_xMin() - first), 0.0f));
                }
                else if (first < r.get_xMin())
                    MoveLabel(Vector2(std::min((r.get_xMax() - r.get_xMin()) * 0.5f, r.get_xMin() - first), 0.0f));
            }
            afterBackspace = false;
        }
        caretMoved = false;
    }

    // Fraction 0 puts the label at height 0 and 1 shows the text's end: a text 300 high in a
    // viewport of 100 moves to 100 at fraction 0.5.
    void MTX_TextInputField::ScrollToFraction(float fraction)
    {
        const TextLayoutInfo* layout = Layout();
        if (!layout || layout->lines.empty() || layout->numLines <= 0 || static_cast<int32_t>(layout->lines.size()) < layout->numLines ||
            !Alive(viewport))
            return;
        const mrt::Ref<RectTransform> rect = label->get_RectTransform();
        const float y = (label->get_PreferredHeight() - viewport->get_rect().get_height()) * fraction;
        rect->set_anchoredPosition(Vector2(rect->get_anchoredPosition().x, y));
        AlignCaretRect();
    }

    // The reverse of ScrollToFraction: a text 300 high in a viewport of 100, moved up by 50, gives
    // the value 50 / 200 = 0.25.
    void MTX_TextInputField::SyncScrollbar()
    {
        if (!Alive(scrollbar) || !Alive(label) || !Alive(viewport))
            return;
        const float preferred = label->get_PreferredHeight();
        const float view = viewport->get_rect().get_height();
        const float range = preferred - view;
        // A text that fits exactly has no range to scroll through.
        const float value = range > 0.0f ? label->get_RectTransform()->get_anchoredPosition().y / range : 0.0f;
        // Raised around set_value so that OnScrollbarMoved ignores the call it causes and does not
        // move the label again.
        scrollbarSyncing = true;
        scrollbar->set_size(view / preferred);
        scrollbar->set_value(value);
        scrollValue = value;
        // The echo, when there is one, came synchronously; an unchanged
        // value raises none and must not swallow the user's next move.
        scrollbarSyncing = false;
    }

    void MTX_TextInputField::OnScrollbarMoved(float value)
    {
        if (scrollbarSyncing)
        {
            scrollbarSyncing = false;
            return;
        }
        // Written as a negated range test so that NaN is refused too.
        if (!(value >= 0.0f && value <= 1.0f))
            return;
        ScrollToFraction(value);
        scrollValue = value;
    }

    void MTX_TextInputField::OnScroll(const mrt::Ref<UI::PointerEventData>& eventData)
    {
        if (!Alive(label) || !Alive(viewport) || label->get_PreferredHeight() < viewport->get_rect().get_height())
            return;
        const TextLayoutInfo* layout = Layout();
        const int32_t lines = layout ? layout->numLines : 0;
        // One wheel unit moves by one line's share: with 10 lines and a factor of 1, a delta of 1
        // takes scrollValue from 0.5 to 0.4.
        if (lines > 0)
            scrollValue = std::clamp(scrollValue + wheelFactor * (eventData->scrollDelta.y * (-1.0f / static_cast<float>(lines))), 0.0f, 1.0f);
        ScrollToFraction(scrollValue);
        focused = false;
        if (Alive(scrollbar))
        {
            // The label is already in place, so the scrollbar's echo is suppressed.
            scrollbarSyncing = true;
            scrollbar->set_value(scrollValue);
            scrollbarSyncing = false;
        }
    }

    void MTX_TextInputField::ScrollPage(bool up)
    {
        if (!Alive(label) || !Alive(viewport))
            return;
        const TextLayoutInfo* layout = Layout();
        const int32_t count = NumChars();
        // The laid-out characters' vertical extent.
        float top = 0.0f, bottom = 0.0f;
        // The first character seeds both bounds. Starting from 0 would give a wrong top for a text
        // whose ascents all lie below 0.
        for (int32_t i = 0; i < count; ++i)
        {
            const MTX_CharacterInfo& c = layout->characters[static_cast<size_t>(i)];
            top = i == 0 ? c.ascent : std::max(top, c.ascent);
            bottom = i == 0 ? c.descent : std::min(bottom, c.descent);
        }
        const Rect r = viewport->get_rect();
        const float h = r.get_height();
        const float labelY = label->get_transform()->get_position().y;
        const float viewY = viewport->get_position().y;
        float offset;
        if (up)
        {
            const float edge = labelY + top;
            const float view = viewY + r.get_yMax();
            offset = view > h + edge ? h : view - edge;
        }
        else
        {
            const float edge = labelY + bottom;
            const float view = viewY + r.get_yMin();
            // A full page while more than a page remains, otherwise just the rest: with view at
            // -50 and h at 100, an edge at -200 gives 100 and an edge at -110 gives 60.
            offset = view > h + edge ? h : view - edge;
        }
        const mrt::Ref<RectTransform> rect = label->get_RectTransform();
        rect->set_anchoredPosition(rect->get_anchoredPosition() + Vector2(0.0f, offset));
        AlignCaretRect();
        // The next LateUpdate brings the scrollbar to the new position.
        scrollbarDirty = true;
    }
}
