// Presses and drags on the input field: a point of the text's rectangle to
// a character index, the caret placed by a press, the selection moved by a
// drag, and the scroll that goes on while a drag rests outside the text.

#include "managed/ui/InputField/InputField.h"

#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/MultipleDisplayUtilities.h"

namespace VezozEngine::UI
{
    bool InputField::MayDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        // Presses go through this gate too. With a keyboard open, the pointer may move the caret
        // only if m_HideMobileInput is set.
        return IsActive() && IsInteractable() && eventData->button == PointerEventData::InputButton::Left && m_TextComponent &&
               (!m_Keyboard || m_HideMobileInput);
    }

    // Walks the lines from the top in the generator's pixels, hence the scaling of y. The result
    // can be -1 above the first line and is the line count below the last;
    // GetCharacterIndexFromPosition handles both.
    int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, const mrt::Ref<TextGenerator>& generator)
    {
        if (!get_multiLine())
            return 0;
        const float y = pos.y * m_TextComponent->get_pixelsPerUnit();
        float lastBottom = 0.0f;
        const mrt::Ref<mrt::List<UILineInfo>> lines = generator->get_lines();
        for (int32_t i = 0; i < lines->Count(); ++i)
        {
            const float top = (*lines)[i].topY;
            const float bottom = top - static_cast<float>((*lines)[i].height);
            if (y > top)
            {
                // The gap between two lines is split in half. With the upper line's bottom at -16
                // and the lower line's top at -20, leading is -4 and the border lies at -18: y =
                // -17 belongs to the upper line, y = -19 to the lower.
                const float leading = top - lastBottom;
                return y > top - 0.5f * leading ? i - 1 : i;
            }
            if (y > bottom)
                return i;
            lastBottom = bottom;
        }
        return lines->Count();
    }

    // The result counts from the start of the drawn window, so callers add m_DrawStart to reach
    // the stored text.
    int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
    {
        const mrt::Ref<TextGenerator> g = m_TextComponent->get_cachedTextGenerator();
        if (g->get_lineCount() == 0)
            return 0;
        const int32_t visible = g->get_characterCount() - 1;
        const int32_t line = GetUnclampedCharacterLineFromPosition(pos, g);
        if (line < 0)
            return 0;
        if (line >= g->get_lineCount())
            return visible;
        const float u = m_TextComponent->get_pixelsPerUnit();
        const mrt::Ref<mrt::List<UICharInfo>> chars = g->get_characters();
        const int32_t start = (*g->get_lines())[line].startCharIdx;
        const int32_t end = GetLineEndPosition(g, line);
        for (int32_t i = start; i < end && i < visible && i < chars->Count(); ++i)
        {
            const float x = (*chars)[i].cursorPos.x / u;
            const float w = (*chars)[i].charWidth / u;
            // The nearer edge wins: for a character at 10 that is 8 wide, a point at 13 gives the
            // position before it and one at 15 moves on to the next. A point left of the line
            // gives the line's first character.
            if (pos.x - x < x + w - pos.x)
                return i;
        }
        return end;
    }

    void InputField::OnPointerDown(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!MayDrag(eventData))
            return;
        if (const mrt::Ref<EventSystem> system = EventSystem::get_current())
            system->SetSelectedGameObject(get_gameObject(), eventData);
        // Read before the base handler runs. A press on a field that is not editing places no
        // caret; a press during editing does.
        const bool wasFocused = m_AllowInput;
        Selectable::OnPointerDown(eventData);
        if (TouchScreenKeyboard::get_isSupported() && (!m_Keyboard || !m_Keyboard->get_active()))
        {
            // With no active keyboard the press is treated as a selection, which requests
            // activation where the platform allows that, and no caret is placed.
            OnSelect(eventData);
            return;
        }
        if (wasFocused)
        {
            Vector2 local;
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), eventData->pointerPressRaycast.screenPosition,
                                                                     eventData->get_pressEventCamera(), &local);
            // Index 4 in a window that starts at 30 is character 34 of the text. Giving both ends
            // the same index drops the selection.
            const int32_t index = GetCharacterIndexFromPosition(local) + m_DrawStart;
            set_caretPositionInternal(index);
            set_caretSelectPositionInternal(index);
        }
        UpdateLabel();
        eventData->Use();
    }

    void InputField::OnBeginDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (MayDrag(eventData))
            m_UpdateDrag = true;
    }

    void InputField::OnDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!MayDrag(eventData))
            return;
        Vector2 position;
        if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
            return;
        Vector2 local;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), position, eventData->get_pressEventCamera(), &local);
        // Only the select end follows the pointer; the caret end stays where it was, which is what
        // spans the selection.
        set_caretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
        MarkGeometryAsDirty();
        m_DragPositionOutOfBounds =
            !RectTransformUtility::RectangleContainsScreenPoint(m_TextComponent->get_rectTransform(), eventData->position, eventData->get_pressEventCamera());
        // A drag reports many moves, so a scroll routine is started only while none is held in
        // m_DragCoroutine.
        if (m_DragPositionOutOfBounds && !m_DragCoroutine)
            m_DragCoroutine = StartCoroutine(mrt::New<InputFieldDragOutside>(mrt::RefTo(this), eventData));
        eventData->Use();
    }

    void InputField::OnEndDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (MayDrag(eventData))
            m_UpdateDrag = false;
    }

    mrt::Ref<RectTransform> InputFieldRoutineAccess::ScrollRect(Field& f)
    {
        // A null makes DragScrollRoutine finish at its next step: the drag was released, the
        // pointer came back inside, or there is no text component.
        if (!f.m_UpdateDrag || !f.m_DragPositionOutOfBounds || !f.m_TextComponent)
            return nullptr;
        return f.m_TextComponent->get_rectTransform();
    }

    bool InputFieldRoutineAccess::PointerPosition(const mrt::Ref<PointerEventData>& eventData, Vector2& position)
    {
        return MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position);
    }

    mrt::Ref<mrt::Object> InputFieldRoutineAccess::StepWait(Field& f, float seconds)
    {
        // One wait object is kept and retimed for each step, 0.1 seconds in a multi-line field and
        // 0.05 in a single-line one, rather than allocated per pause.
        if (!f.m_WaitForSecondsRealtime)
            f.m_WaitForSecondsRealtime = mrt::New<WaitForSecondsRealtime>(seconds);
        else
            f.m_WaitForSecondsRealtime->set_waitTime(seconds);
        return f.m_WaitForSecondsRealtime;
    }

    Vector2 InputField::ScreenToLocal(Vector2 screen)
    {
        const mrt::Ref<Canvas> canvas = m_TextComponent->get_canvas();
        if (!canvas)
            return screen;
        const mrt::Ref<Transform> textTransform = m_TextComponent->get_transform();
        Vector3 local(0.0f, 0.0f, 0.0f);
        // In an overlay canvas, screen points serve directly as world points; the other modes need
        // a camera ray, met with the plane the text lies in.
        if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
            local = textTransform->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        else
        {
            const mrt::Ref<Camera> camera = canvas->get_worldCamera();
            if (!camera)
                return Vector2(0.0f, 0.0f);
            const Ray ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
            const Plane plane(textTransform->get_forward(), textTransform->get_position());
            float distance = 0.0f;
            plane.Raycast(ray, distance);
            local = textTransform->InverseTransformPoint(ray.GetPoint(distance));
        }
        return Vector2(local.x, local.y);
    }
}
