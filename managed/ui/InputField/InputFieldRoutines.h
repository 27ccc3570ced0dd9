#pragma once

// The two routines both input fields (this package's and the rich-text
// package's) run while focused or dragged: the caret blink and the scroll of
// a drag that rests outside the text. Each field names what the routine reads
// and changes of it in an access record of static functions (a friend of the
// field), so the steps are written once and each field keeps its own members
// and registered routine names.

#include <cmath>
#include <utility>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/EventData.h"

namespace VezozEngine::UI
{
    // The blink: shown at once, then one step per frame while the field
    // keeps blinking; the caret is redrawn when it flips and nothing is
    // selected. Access needs: Field, Blinking, Rate, StartTime, Shown (a
    // reference), HasSelection, MarkCaretDirty, BlinkEnded.
    template <class Access> class CaretBlinkRoutine final : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(CaretBlinkRoutine, mrt::Object)
    public:
        using Field = typename Access::Field;
        CaretBlinkRoutine() = default;
        explicit CaretBlinkRoutine(mrt::Ref<Field> field) : m_Field(std::move(field)) {}

        bool MoveNext() override
        {
            if (m_Finished || !m_Field)
                return false;
            Field& f = *m_Field;
            if (!m_Started)
            {
                m_Started = true;
                Access::Shown(f) = true;
                return true;
            }
            if (!Access::Blinking(f))
            {
                Access::BlinkEnded(f);
                m_Finished = true;
                return false;
            }
            const float period = 1.0f / Access::Rate(f);
            const bool shown = std::fmod(Time::get_unscaledTime() - Access::StartTime(f), period) < period * 0.5f;
            if (shown != Access::Shown(f))
            {
                Access::Shown(f) = shown;
                if (!Access::HasSelection(f))
                    Access::MarkCaretDirty(f);
            }
            return true;
        }
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        void Reset() override { mrt::Throw<mrt::NotSupportedException>(); }
        void Dispose() override { m_Finished = true; }

    private:
        mrt::Ref<Field> m_Field;
        bool m_Started = false;
        bool m_Finished = false;
    };

    // Extends the selection, a line (multi-line) or a character at a time,
    // while a drag rests outside the field's scroll rectangle. Access needs:
    // Field, ScrollRect (null once the drag ended or came back inside),
    // PointerPosition, MultiLine, Up, Down, Left, Right, RefreshLabel,
    // StepWait (the yield of one pause), DragEnded.
    template <class Access> class DragScrollRoutine final : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(DragScrollRoutine, mrt::Object)
    public:
        using Field = typename Access::Field;
        DragScrollRoutine() = default;
        DragScrollRoutine(mrt::Ref<Field> field, mrt::Ref<PointerEventData> eventData)
            : m_Field(std::move(field)), m_EventData(std::move(eventData))
        {
        }

        bool MoveNext() override
        {
            if (m_Finished || !m_Field)
                return false;
            Field& f = *m_Field;
            const mrt::Ref<RectTransform> area = Access::ScrollRect(f);
            Vector2 position;
            if (!area || !Access::PointerPosition(m_EventData, position))
            {
                Access::DragEnded(f);
                m_Finished = true;
                m_Current = nullptr;
                return false;
            }
            Vector2 local;
            RectTransformUtility::ScreenPointToLocalPointInRectangle(area, position, m_EventData->get_pressEventCamera(), &local);
            const Rect rect = area->get_rect();
            const bool multiLine = Access::MultiLine(f);
            if (multiLine)
            {
                if (local.y > rect.get_yMax())
                    Access::Up(f);
                else if (local.y < rect.get_yMin())
                    Access::Down(f);
            }
            else if (local.x < rect.get_xMin())
                Access::Left(f);
            else if (local.x > rect.get_xMax())
                Access::Right(f);
            Access::RefreshLabel(f);
            m_Current = Access::StepWait(f, multiLine ? 0.1f : 0.05f);
            return true;
        }
        mrt::Ref<mrt::Object> get_Current() override { return m_Current; }
        void Reset() override { mrt::Throw<mrt::NotSupportedException>(); }
        void Dispose() override { m_Finished = true; }

    private:
        mrt::Ref<Field> m_Field;
        mrt::Ref<PointerEventData> m_EventData;
        mrt::Ref<mrt::Object> m_Current;
        bool m_Finished = false;
    };
}
