// What the input field shows: the visible window of its text (composition
// inserted, password masked) handed to its Text, the caret and selection
// drawn into a mesh of its own on a caret object over the text, the blink,
// and its layout sizes.

#include "managed/ui/InputField/InputField.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/Application/Display.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/MatchRectTransform.h"

namespace VezozEngine::UI
{
    namespace
    {
        constexpr std::u16string_view kCaretSuffix = u" Input Caret";
        // The engine's flags of objects that are neither saved nor shown.
        constexpr int32_t kCaretHideFlags = 52;

        // Heights grow upwards, so the bottom is the smaller number: a line with its top at -20
        // and a height of 20 ends at -40. The result is in generator pixels, not local units.
        float LineBottom(const UILineInfo& line) { return line.topY - static_cast<float>(line.height); }
    }

    // Builds the full string first, lays all of it out in a generator of its own, and only then
    // cuts out the part that fits. The Text therefore receives just the window, and indexes into
    // its generator are relative to m_DrawStart.
    void InputField::UpdateLabel()
    {
        if (!m_TextComponent || !m_TextComponent->get_font() || m_PreventFontCallback)
            return;
        // From here to the end of the method there must be no return that leaves the flag set, or
        // each later label update would be refused.
        m_PreventFontCallback = true;

        const mrt::Ref<mrt::String> composition = get_compositionString();
        std::u16string full(m_Text->View());
        // With the text abcd, the caret at 2 and the composition xy, the result is abxycd. The
        // clamp matters because inserting beyond the end of a string throws.
        if (composition->Length() > 0)
            full.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, m_Text->Length())), composition->View());
        std::u16string label = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
        const bool empty = full.empty();
        // A composition alone is enough to hide the placeholder, since the full string is tested
        // and not m_Text.
        if (m_Placeholder)
            m_Placeholder->set_enabled(empty);
        if (!m_AllowInput)
        {
            m_DrawStart = 0;
            m_DrawEnd = m_Text->Length();
        }
        if (!empty)
        {
            const Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().get_size();
            TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(extents);
            // Lines outside the rectangle must be generated too, because the window is chosen from
            // their positions and may have to scroll to them.
            settings.keepOutOfBoundsLines = true;
            get_cachedInputTextGenerator()->PopulateAndLog(mrt::String::New(label), settings, get_gameObject());
            // Follows the selection end, not the caret, so the end that moves while a selection
            // grows stays in view.
            SetDrawRangeToContainCaretPosition(get_caretSelectPositionInternal());
            const int32_t length = static_cast<int32_t>(label.size());
            const int32_t from = std::clamp(m_DrawStart, 0, length);
            // Keeps the end between the start and the label's length, so the count below cannot
            // turn negative. With a length of 5 and a window of 3 to 9, characters 3 and 4 are
            // taken.
            const int32_t to = std::clamp(std::min(m_DrawEnd, length), from, length);
            label = label.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
            SetCaretVisible();
        }
        // Also done for an empty string, so that the old label disappears when the last character
        // is deleted.
        m_TextComponent->set_text(mrt::String::New(label));
        MarkGeometryAsDirty();
        m_PreventFontCallback = false;
    }

    // Moves the window no further than the caret needs and then fills the rectangle. Without any
    // lines the old window stands.
    void InputField::SetDrawRangeToContainCaretPosition(int32_t caretPos)
    {
        const mrt::Ref<TextGenerator> g = get_cachedInputTextGenerator();
        const mrt::Ref<mrt::List<UILineInfo>> lines = g->get_lines();
        const int32_t lineCount = lines->Count();
        if (lineCount <= 0)
            return;
        const Vector2 extents = g->get_rectExtents().get_size();
        // The spacing under the last line is not counted.
        const auto bottomOf = [&](int32_t line) {
            const UILineInfo& info = (*lines)[line];
            return line == lineCount - 1 ? LineBottom(info) + info.leading : LineBottom(info);
        };
        const auto topOf = [&](int32_t line) { return (*lines)[line].topY; };

        if (get_multiLine())
        {
            const int32_t caretLine = DetermineCharacterLine(caretPos, g);
            if (caretPos > m_DrawEnd)
            {
                m_DrawEnd = GetLineEndPosition(g, caretLine);
                const float bottom = bottomOf(caretLine);
                int32_t startLine = caretLine;
                while (startLine > 0 && topOf(startLine - 1) - bottom <= extents.y)
                    --startLine;
                m_DrawStart = GetLineStartPosition(g, startLine);
            }
            else
            {
                // A caret inside the window leaves the first line where it is, so the text does
                // not jump while the caret moves about in view.
                if (caretPos < m_DrawStart)
                    m_DrawStart = GetLineStartPosition(g, caretLine);
                int32_t startLine = DetermineCharacterLine(m_DrawStart, g);
                int32_t endLine = startLine;
                const float top = topOf(startLine);
                float bottom = bottomOf(endLine);
                while (endLine < lineCount - 1)
                {
                    bottom = bottomOf(endLine + 1);
                    if (top - bottom > extents.y)
                        break;
                    ++endLine;
                }
                m_DrawEnd = GetLineEndPosition(g, endLine);
                // Fills space left when the end of the text is reached, as after deleting lines.
                // If the loop above stopped early, bottom belongs to the line that did not fit,
                // and a higher start would only be further from it, so nothing moves.
                while (startLine > 0 && topOf(startLine - 1) - bottom <= extents.y)
                    --startLine;
                m_DrawStart = GetLineStartPosition(g, startLine);
            }
            return;
        }

        const mrt::Ref<mrt::List<UICharInfo>> chars = g->get_characters();
        const int32_t visible = std::min(g->get_characterCount() - 1, chars->Count());
        // The caret can lie beyond the generated characters; those count as having no width.
        const auto widthOf = [&](int32_t i) { return i >= 0 && i < chars->Count() ? (*chars)[i].charWidth : 0.0f; };
        if (m_DrawEnd > visible)
            m_DrawEnd = visible;
        float width = 0.0f;
        // Fills leftwards from the caret. With 10 pixel characters, 50 pixels of room and the
        // caret moved to 8, characters 7 down to 3 fit and the window becomes 3 to 8. A caret
        // exactly at the end of a scrolled window is included, so that deleting there pulls
        // earlier text back in.
        if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
        {
            m_DrawEnd = caretPos;
            m_DrawStart = caretPos;
            for (int32_t i = caretPos - 1; i >= 0; --i)
            {
                if (width + widthOf(i) > extents.x)
                    break;
                width += widthOf(i);
                m_DrawStart = i;
            }
        }
        else
        {
            if (caretPos < m_DrawStart)
                m_DrawStart = caretPos;
            // Empties the window so that the loop below refills it from the start. If the caret
            // goes to 1 in a window of 3 to 8, the start becomes 1 and five 10 pixel characters
            // bring the end to 6.
            m_DrawEnd = m_DrawStart;
        }
        // Continues with the width already used, so after a leftward fill only a character that
        // fits the remaining room is added.
        while (m_DrawEnd < visible)
        {
            width += widthOf(m_DrawEnd);
            if (width > extents.x)
                break;
            ++m_DrawEnd;
        }
    }

    // Draws nothing by itself; the mesh is made when the registry calls Rebuild, after the label
    // has been set.
    void InputField::MarkGeometryAsDirty() { CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(mrt::Ref<ICanvasElement>(this)); }

    void InputField::Rebuild(CanvasUpdate update)
    {
        if (update == CanvasUpdate::LatePreRender)
            UpdateGeometry();
    }

    // Passing the default material through the text's own modification gives the caret the same
    // masking as the text. The white texture leaves the vertex colours unchanged.
    void InputField::UpdateCaretMaterial()
    {
        if (!m_TextComponent || !m_CachedInputRenderer)
            return;
        m_CachedInputRenderer->SetMaterial(m_TextComponent->GetModifiedMaterial(Graphic::get_defaultGraphicMaterial()),
                                           Texture2D::get_whiteTexture());
    }

    void InputField::UpdateGeometry()
    {
        if (!get_shouldHideMobileInput())
            return;
        if (!m_CachedInputRenderer && m_TextComponent)
        {
            const mrt::Ref<GameObject> caret = GameObject::New(get_gameObject()->get_name() + mrt::Str(kCaretSuffix));
            caret->set_hideFlags(static_cast<HideFlags>(kCaretHideFlags));
            // A sibling placed first under the text's parent is drawn before the text, so the
            // highlight lies behind the letters.
            caret->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
            caret->get_transform()->SetAsFirstSibling();
            caret->set_layer(get_gameObject()->get_layer());
            m_CaretRectTrans = caret->AddComponent<RectTransform>();
            m_CachedInputRenderer = caret->AddComponent<CanvasRenderer>();
            UpdateCaretMaterial();
            // Keeps a layout group on the parent from giving the caret object a place of its own.
            caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
            AssignPositioningIfNeeded();
        }
        if (!m_CachedInputRenderer)
            return;
        OnFillVBO(get_mesh());
        m_CachedInputRenderer->SetMesh(get_mesh());
    }

    // The mesh is computed in the text's local space, so the caret object needs the same rectangle
    // for the quads to land on the letters.
    void InputField::AssignPositioningIfNeeded()
    {
        if (!m_TextComponent || !m_CaretRectTrans)
            return;
        MatchRectTransform(m_CaretRectTrans, m_TextComponent->get_rectTransform());
    }

    mrt::Ref<Mesh> InputField::get_mesh()
    {
        // Tests for a live engine object and not merely for null, since the reference can outlast
        // a destroyed mesh.
        if (!Alive(m_Mesh))
            m_Mesh = Mesh::New();
        return m_Mesh;
    }

    void InputField::OnFillVBO(const mrt::Ref<Mesh>& vbo)
    {
        const mrt::Ref<VertexHelper> helper = mrt::New<VertexHelper>();
        // Without focus the helper stays empty and the mesh is still filled from it, which is what
        // wipes an old caret or highlight.
        if (m_AllowInput)
        {
            const Vector2 offset = m_TextComponent->PixelAdjustPoint(Vector2(0.0f, 0.0f));
            if (!get_hasSelection())
                GenerateCaret(*helper, offset);
            else
                GenerateHighlight(*helper, offset);
        }
        helper->FillMesh(vbo);
        helper->Dispose();
    }

    void InputField::CreateCursorVerts()
    {
        m_CursorVerts = mrt::Array<UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex v = UIVertex::simpleVert;
            v.uv0 = Vector2(0.0f, 0.0f);
            (*m_CursorVerts)[i] = v;
        }
    }

    void InputField::GenerateCaret(VertexHelper& vbo, Vector2 roundingOffset)
    {
        if (!m_CaretVisible)
            return;
        if (!m_CursorVerts)
            CreateCursorVerts();
        const float width = static_cast<float>(m_CaretWidth);
        // The text's own generator knows only the window: with the caret at 7 and the window
        // starting at 3, entry 4 is used.
        const int32_t a = std::max(0, get_caretPositionInternal() - m_DrawStart);
        const mrt::Ref<TextGenerator> g = m_TextComponent->get_cachedTextGenerator();
        if (!g || g->get_lineCount() == 0)
            return;
        const float u = m_TextComponent->get_pixelsPerUnit();
        const mrt::Ref<mrt::List<UICharInfo>> chars = g->get_characters();
        float x = (a < chars->Count() ? (*chars)[a].cursorPos.x : 0.0f) / u;
        const float xMax = m_TextComponent->get_rectTransform()->get_rect().get_xMax();
        if (x > xMax)
            x = xMax;
        const mrt::Ref<mrt::List<UILineInfo>> lines = g->get_lines();
        const UILineInfo& line = (*lines)[DetermineCharacterLine(a, g)];
        const float y = line.topY / u;
        const float h = static_cast<float>(line.height) / u;

        const Color32 color(get_caretColor());
        // Runs from the bottom left corner anticlockwise: x 10, width 1, top 20 and height 16 give
        // (10, 4), (11, 4), (11, 20) and (10, 20). The first corner is used again below for the
        // input method.
        const Vector3 corners[4] = {Vector3(x, y - h, 0.0f), Vector3(x + width, y - h, 0.0f), Vector3(x + width, y, 0.0f), Vector3(x, y, 0.0f)};
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex& v = (*m_CursorVerts)[i];
            v.color = color;
            v.position = corners[i];
            if (roundingOffset != Vector2(0.0f, 0.0f))
            {
                v.position.x += roundingOffset.x;
                v.position.y += roundingOffset.y;
            }
        }
        vbo.AddUIVertexQuad(m_CursorVerts);

        // Where an input method shows its candidates.
        int32_t screenHeight = Screen::get_height();
        const mrt::Ref<Canvas> canvas = m_TextComponent->get_canvas();
        mrt::Ref<Camera> camera;
        if (canvas)
        {
            const int32_t display = canvas->get_targetDisplay();
            const mrt::Ref<mrt::Array<mrt::Ref<Display>>> displays = Display::get_displays();
            if (display > 0 && displays && display < displays->Length())
                screenHeight = (*displays)[display]->get_renderingHeight();
            // An overlay canvas keeps the null camera, because its world coordinates already are
            // screen coordinates.
            if (canvas->get_renderMode() != RenderMode::ScreenSpaceOverlay)
                camera = canvas->get_worldCamera();
        }
        if (!m_CachedInputRenderer)
            return;
        const Vector3 world = m_CachedInputRenderer->get_transform()->TransformPoint((*m_CursorVerts)[0].position);
        const Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, world);
        // Turns a height measured from the bottom into one measured from the top: 200 on a screen
        // of 1080 becomes 880.
        if (const mrt::Ref<BaseInput> source = get_input())
            source->set_compositionCursorPos(Vector2(screen.x, static_cast<float>(screenHeight) - screen.y));
    }

    void InputField::GenerateHighlight(VertexHelper& vbo, Vector2 roundingOffset)
    {
        int32_t start = std::max(0, get_caretPositionInternal() - m_DrawStart);
        int32_t end = std::max(0, get_caretSelectPositionInternal() - m_DrawStart);
        if (start > end)
            std::swap(start, end);
        // Makes the end inclusive. Caret 9 and selection end 4 in a window starting at 3 give 6
        // and 1, swapped to 1 and 6, hence characters 1 to 5. A selection wholly before the window
        // gives an end of -1 and no quad.
        end -= 1;
        const mrt::Ref<TextGenerator> g = m_TextComponent->get_cachedTextGenerator();
        if (!g || g->get_lineCount() <= 0)
            return;
        const float u = m_TextComponent->get_pixelsPerUnit();
        const mrt::Ref<mrt::List<UILineInfo>> lines = g->get_lines();
        const mrt::Ref<mrt::List<UICharInfo>> chars = g->get_characters();
        const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
        int32_t line = DetermineCharacterLine(start, g);
        int32_t lineEnd = GetLineEndPosition(g, line);
        UIVertex vert = UIVertex::simpleVert;
        vert.uv0 = Vector2(0.0f, 0.0f);
        vert.color = Color32(m_SelectionColor);
        const int32_t count = std::min(g->get_characterCount(), chars->Count());
        for (int32_t c = start; c <= end && c < count; ++c)
        {
            // Emits one quad per line, at the line's end or the selection's. For 6 to 13 with a
            // first line ending at 9, the quads cover 6 to 9 and 10 to 13.
            if (c != lineEnd && c != end)
                continue;
            const int32_t lineIndex = std::clamp(line, 0, lines->Count() - 1);
            const UICharInfo& first = (*chars)[start];
            const UICharInfo& last = (*chars)[c];
            const float left = first.cursorPos.x / u;
            const float top = (*lines)[lineIndex].topY / u;
            float right = (last.cursorPos.x + last.charWidth) / u;
            const float bottom = top - static_cast<float>((*lines)[lineIndex].height) / u;
            // A last character placed outside the rectangle on either side gives no usable edge,
            // so the quad runs to the right border.
            if (right > rect.get_xMax() || right < rect.get_xMin())
                right = rect.get_xMax();
            // Earlier lines have already added vertices, so the triangles must count from here:
            // the second quad uses 4, 5, 6 and 6, 7, 4.
            const int32_t s = vbo.get_currentVertCount();
            const Vector3 corners[4] = {Vector3(left, bottom, 0.0f), Vector3(right, bottom, 0.0f), Vector3(right, top, 0.0f),
                                        Vector3(left, top, 0.0f)};
            for (const Vector3& corner : corners)
            {
                vert.position = Vector3(corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f);
                vbo.AddVert(vert);
            }
            vbo.AddTriangle(s, s + 1, s + 2);
            vbo.AddTriangle(s + 2, s + 3, s);
            start = c + 1;
            ++line;
            lineEnd = GetLineEndPosition(g, line);
        }
    }

    bool InputField::IsSelectionVisible()
    {
        const int32_t caret = get_caretPositionInternal();
        const int32_t select = get_caretSelectPositionInternal();
        // Both borders count as visible, because a caret at m_DrawEnd stands just behind the last
        // shown character.
        return m_DrawStart <= caret && m_DrawStart <= select && m_DrawEnd >= caret && m_DrawEnd >= select;
    }

    void InputField::SetCaretVisible()
    {
        if (!m_AllowInput)
            return;
        // Shows the caret and restarts its phase, so it does not vanish in the middle of typing.
        m_CaretVisible = true;
        m_BlinkStartTime = Time::get_unscaledTime();
        SetCaretActive();
    }

    void InputField::SetCaretActive()
    {
        if (!m_AllowInput)
            return;
        if (m_CaretBlinkRate > 0.0f)
        {
            if (!m_BlinkCoroutine)
                m_BlinkCoroutine = StartCoroutine(mrt::New<InputFieldBlink>(mrt::RefTo(this)));
        }
        else
            m_CaretVisible = true;
    }

    float InputField::get_preferredWidth()
    {
        if (!m_TextComponent)
            return 0.0f;
        // Zero extents set no width to wrap at. The layout generator is used so that the one
        // holding the visible window is not overwritten.
        const TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(Vector2(0.0f, 0.0f));
        return m_TextComponent->get_cachedTextGeneratorForLayout()->MeasureWidth(m_Text, settings) / m_TextComponent->get_pixelsPerUnit();
    }

    float InputField::get_preferredHeight()
    {
        if (!m_TextComponent)
            return 0.0f;
        // The current width is passed in so that wrapped lines count towards the height; the zero
        // leaves the height open.
        const TextGenerationSettings settings =
            m_TextComponent->GetGenerationSettings(Vector2(m_TextComponent->get_rectTransform()->get_rect().get_size().x, 0.0f));
        return m_TextComponent->get_cachedTextGeneratorForLayout()->MeasureHeight(m_Text, settings) / m_TextComponent->get_pixelsPerUnit();
    }
}
