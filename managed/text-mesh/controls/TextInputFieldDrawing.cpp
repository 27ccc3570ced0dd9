// What the field shows: the label's text rebuilt from the field's state
// (composition inserted, masked, one suffix character after it), the caret
// blink, and the caret quad or selection quads built from the label's
// layout records into the caret object's mesh.

#include "managed/text-mesh/controls/TextInputField.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Input/Input.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/Utility/MatchRectTransform.h"

namespace VezozEngine::TextMesh
{
    void MTX_TextInputField::RefreshLabel()
    {
        if (!Alive(label) || !Alive(label->get_FontAsset()))
            return;
        std::u16string full(text->View());
        const mrt::Ref<mrt::String> composition = CompositionString();
        if (composition->Length() > 0)
            full.insert(static_cast<size_t>(ClampTextIndex(anchorTextIndex)), composition->View());
        std::u16string shown = entryMode == EntryMode::Masked ? std::u16string(full.size(), maskChar) : full;
        if (Alive(placeholder))
            placeholder->set_enabled(full.empty());
        if (!full.empty())
            RestartCaretBlink();
        shown.push_back(kLabelSuffix);
        label->set_Text(mrt::String::New(shown));
        MarkCaretDirty();
        scrollbarDirty = true;
    }

    // ---- the blink

    void MTX_TextInputField::RestartCaretBlink()
    {
        if (!focused)
            return;
        caretShown = true;
        blinkEpoch = Time::get_unscaledTime();
        EnsureCaretBlink();
    }

    void MTX_TextInputField::EnsureCaretBlink()
    {
        if (!focused)
            return;
        if (blinkRate > 0.0f)
        {
            if (!blinkRoutine)
                blinkRoutine = StartCoroutine(CreateCaretBlinkRoutine());
        }
        else
            caretShown = true;
    }

    mrt::Ref<mrt::IEnumerator> MTX_TextInputField::CreateCaretBlinkRoutine() { return mrt::New<MTX_CaretBlinkRoutine>(mrt::RefTo(this)); }

    // Focus ends the blink: the routine stops, the caret is hidden and
    // redrawn as such.
    void MTX_TextInputField::StopCaretBlink()
    {
        if (blinkRoutine)
            StopCoroutine(blinkRoutine);
        blinkRoutine = nullptr;
        caretShown = false;
        MarkCaretDirty();
    }

    // ---- caret geometry

    void MTX_TextInputField::MarkCaretDirty() { UI::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(mrt::Ref<UI::ICanvasElement>(this)); }

    void MTX_TextInputField::Rebuild(UI::CanvasUpdate stage)
    {
        if (stage == UI::CanvasUpdate::LatePreRender)
            UpdateCaretGeometry();
    }

    void MTX_TextInputField::UpdateCaretGeometry()
    {
        const int32_t platform = Application::get_platform();
        // The keyboard's own text box shows the text there.
        if ((platform == 8 || platform == 11 || platform == 23 || platform == 31) && !hideNativeInput)
            return;
        if (!Alive(caretRenderer))
            return;
        BuildCaretMesh(GetCaretMesh());
        caretRenderer->SetMesh(GetCaretMesh());
    }

    mrt::Ref<Mesh> MTX_TextInputField::GetCaretMesh()
    {
        if (!Alive(caretMesh))
            caretMesh = Mesh::New();
        return caretMesh;
    }

    void MTX_TextInputField::CreateCaretVertices()
    {
        caretVertices = mrt::Array<UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex v = UIVertex::simpleVert;
            v.uv0 = Vector2(0.0f, 0.0f);
            (*caretVertices)[i] = v;
        }
    }

    void MTX_TextInputField::BuildCaretMesh(const mrt::Ref<Mesh>& target)
    {
        const mrt::Ref<UI::VertexHelper> builder = mrt::New<UI::VertexHelper>();
        if (!focused && resetViewOnDeactivate)
        {
            builder->FillMesh(target);
            builder->Dispose();
            return;
        }
        if (textIndicesStale)
        {
            AnchorTextIndex(TextIndexFromCharIndex(anchorCharIndex));
            FocusTextIndex(TextIndexFromCharIndex(focusCharIndex));
            textIndicesStale = false;
        }
        if (AnchorTextIndex() == FocusTextIndex())
        {
            BuildCaretQuad(*builder);
            RaiseRangeReleased();
        }
        else
        {
            BuildSelectionQuads(*builder);
            rangeEventSent = true;
            if (rangeSelected)
                rangeSelected->Invoke(text, AnchorTextIndex(), FocusTextIndex());
        }
        builder->FillMesh(target);
        builder->Dispose();
    }

    void MTX_TextInputField::BuildCaretQuad(UI::VertexHelper& builder)
    {
        if (!caretShown)
            return;
        const int32_t count = NumChars();
        if (count == 0)
            return;
        if (!caretVertices)
            CreateCaretVertices();
        AnchorCharIndex(CharIndexFromTextIndex(AnchorTextIndex()));
        const int32_t at = AnchorCharIndex();
        const std::vector<MTX_CharacterInfo>& chars = Layout()->characters;
        const bool past = at >= count;
        const MTX_CharacterInfo& c = chars[static_cast<size_t>(at <= 0 ? 0 : (past ? count - 1 : at))];
        const float x = past ? c.nextPenX : c.penX;
        const float bottom = c.descent;
        const float height = c.ascent - c.descent;
        if ((focused && Vector2(x, bottom) != lastCaretPosition) || caretMoved)
            KeepCaretInView(c.shown, x, bottom, height);
        lastCaretPosition = Vector2(x, bottom);

        const float thickness = static_cast<float>(caretThickness);
        const Color32 color(get_CaretTint());
        const Vector3 corners[4] = {Vector3(x, bottom, 0.0f), Vector3(x, bottom + height, 0.0f), Vector3(x + thickness, bottom + height, 0.0f),
                                    Vector3(x + thickness, bottom, 0.0f)};
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex& v = (*caretVertices)[i];
            v.position = corners[i];
            v.color = color;
        }
        builder.AddUIVertexQuad(caretVertices);
        // Where an input method shows its candidates (label space, as given).
        Input::set_compositionCursorPos(Vector2(x, static_cast<float>(Screen::get_height()) - bottom));
    }

    void MTX_TextInputField::BuildSelectionQuads(UI::VertexHelper& builder)
    {
        AnchorCharIndex(CharIndexFromTextIndex(AnchorTextIndex()));
        FocusCharIndex(CharIndexFromTextIndex(FocusTextIndex()));
        const TextLayoutInfo* layout = Layout();
        const int32_t count = NumChars();
        if (count == 0)
            return;
        const std::vector<MTX_CharacterInfo>& chars = layout->characters;

        // The moving end stays in view.
        const int32_t f = FocusCharIndex();
        const bool past = f >= count;
        const MTX_CharacterInfo& moving = chars[static_cast<size_t>(std::clamp(past ? f - 1 : f, 0, count - 1))];
        KeepCaretInView(true, past ? moving.nextPenX : moving.penX, moving.descent, moving.ascent - moving.descent);

        const int32_t a = std::max(0, AnchorCharIndex());
        const int32_t b = std::max(0, FocusCharIndex());
        const int32_t start = std::min(a, b);
        const int32_t end = std::max(a, b) - 1;
        if (end < start || start >= count)
        {
            scrollbarDirty = true;
            return;
        }
        const int32_t lineCount = std::min(layout->numLines, static_cast<int32_t>(layout->lines.size()));
        if (lineCount <= 0)
            return;
        int32_t line = std::clamp(chars[static_cast<size_t>(start)].lineIndex, 0, lineCount - 1);
        int32_t lineEnd = layout->lines[static_cast<size_t>(line)].lastCharIndex;
        int32_t segment = start;
        UIVertex vert = UIVertex::simpleVert;
        vert.uv0 = Vector2(0.0f, 0.0f);
        vert.color = Color32(selectionTint);
        for (int32_t i = start; i <= end && i < count; ++i)
        {
            if (i != lineEnd && i != end)
                continue;
            const MTX_LineRecord& record = layout->lines[static_cast<size_t>(std::min(line, lineCount - 1))];
            const float left = chars[static_cast<size_t>(segment)].penX;
            // A line ending in CR LF is highlighted up to the carriage return.
            const bool crlf = i > 0 && chars[static_cast<size_t>(i)].code == u'\n' && chars[static_cast<size_t>(i - 1)].code == u'\r';
            const float right = crlf ? chars[static_cast<size_t>(i - 1)].nextPenX : chars[static_cast<size_t>(i)].nextPenX;
            const float bottom = record.descent;
            const float top = record.ascent;
            const int32_t first = builder.get_currentVertCount();
            const Vector3 corners[4] = {Vector3(left, bottom, 0.0f), Vector3(right, bottom, 0.0f), Vector3(right, top, 0.0f), Vector3(left, top, 0.0f)};
            for (const Vector3& corner : corners)
            {
                vert.position = corner;
                builder.AddVert(vert);
            }
            builder.AddTriangle(first, first + 1, first + 2);
            builder.AddTriangle(first + 2, first + 3, first);
            segment = i + 1;
            ++line;
            if (line < layout->numLines && line < lineCount)
                lineEnd = layout->lines[static_cast<size_t>(line)].lastCharIndex;
        }
        scrollbarDirty = true;
    }

    void MTX_TextInputField::AlignCaretRect()
    {
        if (!Alive(label) || !Alive(caretRect))
            return;
        UI::MatchRectTransform(caretRect, label->get_RectTransform());
    }
}
