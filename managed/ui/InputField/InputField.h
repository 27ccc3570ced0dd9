/*
 * Keeps one string and two caret indexes and turns them into a visible label plus a caret or
 * highlight mesh. UpdateLabel picks the range m_DrawStart to m_DrawEnd around the selection's
 * moving end, hands that part to the Text and registers the field with the canvas registry; the
 * later Rebuild call draws the mesh from the same range. m_AllowInput, the focus flag, decides
 * whether caret or highlight is drawn and whether the blink may run. The blink and the
 * outside-drag scroll are coroutine templates that reach private state through
 * InputFieldRoutineAccess, which also clears their stored handles when they end.
 */
#pragma once

// The text-entry control: a selectable that keeps a string, shows a window
// of it through a separate Text, edits it either through the device's
// on-screen keyboard or in place from key events, checks every entered
// character against a chosen rule, draws its caret and selection into a mesh
// of its own on a caret object over the text, and reports changes and the
// end of editing through two string events. Main thread only.
//
// The class is split by concern: InputField.cpp (model, properties,
// lifecycle), InputFieldEditing.cpp (carets, validation, edits, keys),
// InputFieldKeyboard.cpp (focus and the on-screen keyboard),
// InputFieldDrawing.cpp (label window, caret and highlight) and
// InputFieldPointer.cpp (presses and drag selection).

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/Input/TouchScreenKeyboard.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/CustomYieldInstruction.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/InputField/InputFieldRoutines.h"
#include "managed/ui/Layout/ILayoutElement.h"

namespace VezozEngine::UI
{
    class BaseInput;
    class Graphic;
    class Text;
    class VertexHelper;

    class InputField : public Selectable,
                       public IUpdateSelectedHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler,
                       public IPointerClickHandler,
                       public ISubmitHandler,
                       public ICanvasElement,
                       public ILayoutElement
    {
        MRT_CLASS(InputField, Selectable)
    public:
        // The numbers are written out because the field that holds the choice is serialized:
        // renumbering an entry would change what stored data means, so a new entry takes a new
        // number.
        enum class ContentType : int32_t
        {
            Standard = 0,
            Autocorrected = 1,
            IntegerNumber = 2,
            DecimalNumber = 3,
            Alphanumeric = 4,
            Name = 5,
            EmailAddress = 6,
            Password = 7,
            Pin = 8,
            Custom = 9,
        };
        // Password alone changes the label: UpdateLabel then shows m_AsteriskChar once for each
        // character. With Standard and AutoCorrect the text is shown as it is.
        enum class InputType : int32_t
        {
            Standard = 0,
            AutoCorrect = 1,
            Password = 2,
        };
        enum class CharacterValidation : int32_t
        {
            None = 0,
            Integer = 1,
            Decimal = 2,
            Alphanumeric = 3,
            Name = 4,
            EmailAddress = 5,
        };
        // For drawing, the two multi-line values count alike: get_multiLine is true for both, and
        // the visible window then moves by whole lines. With SingleLine it moves by characters,
        // measured by their widths.
        enum class LineType : int32_t
        {
            SingleLine = 0,
            MultiLineSubmit = 1,
            MultiLineNewline = 2,
        };
        // The answer of KeyPressed after a key. ProcessEvent drops it, so a caller that has to
        // react to Finish must call KeyPressed itself.
        enum class EditState : int32_t
        {
            Continue = 0,
            Finish = 1,
        };

        // Carries the same argument type as OnChangeEvent but is a class of its own, so the
        // end-of-edit event and the change event cannot be assigned to each other's property by
        // mistake.
        class SubmitEvent final : public Events::VezozEvent<mrt::Ref<mrt::String>>
        {
            MRT_CLASS(SubmitEvent, Events::VezozEvent<mrt::Ref<mrt::String>>)
        };
        class OnChangeEvent final : public Events::VezozEvent<mrt::Ref<mrt::String>>
        {
            MRT_CLASS(OnChangeEvent, Events::VezozEvent<mrt::Ref<mrt::String>>)
        };
        // (text, character index, added character) -> the character to add; 0 refuses.
        using OnValidateInput = mrt::Delegate<char16_t(mrt::Ref<mrt::String>, int32_t, char16_t)>;

        // Where the word moves stop.
        static const char16_t kWordSeparators[6];

        InputField();

        // ---- configuration (InputField.cpp)
        mrt::Ref<mrt::String> get_text() const { return m_Text; }
        void set_text(const mrt::Ref<mrt::String>& value);
        mrt::Ref<Text> get_textComponent() const { return m_TextComponent; }
        void set_textComponent(const mrt::Ref<Text>& value);
        mrt::Ref<Graphic> get_placeholder() const { return m_Placeholder; }
        void set_placeholder(const mrt::Ref<Graphic>& value);
        ContentType get_contentType() const { return m_ContentType; }
        void set_contentType(ContentType value);
        LineType get_lineType() const { return m_LineType; }
        void set_lineType(LineType value);
        InputType get_inputType() const { return m_InputType; }
        void set_inputType(InputType value);
        TouchScreenKeyboardType get_keyboardType() const { return m_KeyboardType; }
        void set_keyboardType(TouchScreenKeyboardType value);
        CharacterValidation get_characterValidation() const { return m_CharacterValidation; }
        void set_characterValidation(CharacterValidation value);
        int32_t get_characterLimit() const { return m_CharacterLimit; }
        void set_characterLimit(int32_t value);
        char16_t get_asteriskChar() const { return m_AsteriskChar; }
        void set_asteriskChar(char16_t value);
        bool get_readOnly() const { return m_ReadOnly; }
        void set_readOnly(bool value) { m_ReadOnly = value; }
        // Decides which half of SetDrawRangeToContainCaretPosition runs, and whether the
        // outside-drag scroll sees a field with lines to move through.
        bool get_multiLine() const { return m_LineType == LineType::MultiLineSubmit || m_LineType == LineType::MultiLineNewline; }
        float get_caretBlinkRate() const { return m_CaretBlinkRate; }
        void set_caretBlinkRate(float value);
        int32_t get_caretWidth() const { return m_CaretWidth; }
        void set_caretWidth(int32_t value);
        // Without a custom colour the text component's colour; throws
        // NullReferenceException when there is none.
        Color get_caretColor() const;
        void set_caretColor(Color value);
        bool get_customCaretColor() const { return m_CustomCaretColor; }
        void set_customCaretColor(bool value);
        Color get_selectionColor() const { return m_SelectionColor; }
        void set_selectionColor(Color value);
        mrt::Ref<SubmitEvent> get_onEndEdit() const { return m_OnEndEdit; }
        void set_onEndEdit(const mrt::Ref<SubmitEvent>& value);
        mrt::Ref<OnChangeEvent> get_onValueChanged() const { return m_OnValueChanged; }
        void set_onValueChanged(const mrt::Ref<OnChangeEvent>& value);
        // Both spellings share the one event object, so listeners added through either name end up
        // in the same list.
        [[deprecated("onValueChange has been renamed to onValueChanged")]] mrt::Ref<OnChangeEvent> get_onValueChange() const
        {
            return m_OnValueChanged;
        }
        // Forwards to the setter rather than storing the value, so that whatever
        // set_onValueChanged does on a change also happens under the old name.
        [[deprecated("onValueChange has been renamed to onValueChanged")]] void set_onValueChange(const mrt::Ref<OnChangeEvent>& value)
        {
            set_onValueChanged(value);
        }
        mrt::Ref<OnValidateInput> get_onValidateInput() const { return m_OnValidateInput; }
        void set_onValidateInput(const mrt::Ref<OnValidateInput>& value);
        mrt::Ref<TouchScreenKeyboard> get_touchScreenKeyboard() const { return m_Keyboard; }
        bool get_isFocused() const { return m_AllowInput; }
        bool get_wasCanceled() const { return m_WasCanceled; }

        void EnforceContentType();
        void EnforceTextHOverflow();
        void SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed);
        void SetToCustom();

        // ---- editing (InputFieldEditing.cpp)
        mrt::Ref<mrt::String> get_compositionString();
        // The current event system's input source; null without one.
        mrt::Ref<BaseInput> get_input();
        int32_t get_caretPosition();
        void set_caretPosition(int32_t value);
        int32_t get_selectionAnchorPosition();
        void set_selectionAnchorPosition(int32_t value);
        int32_t get_selectionFocusPosition();
        void set_selectionFocusPosition(int32_t value);
        int32_t get_caretPositionInternal();
        void set_caretPositionInternal(int32_t value);
        // The end of the selection that UpdateLabel keeps in view. When nothing is selected it
        // equals get_caretPositionInternal.
        int32_t get_caretSelectPositionInternal();
        void set_caretSelectPositionInternal(int32_t value);
        // The two ends may lie either way round, since a selection can be made backwards, so only
        // inequality is tested here. Code that needs a range must order them first, as
        // GenerateHighlight does.
        bool get_hasSelection() { return get_caretPositionInternal() != get_caretSelectPositionInternal(); }
        void ClampPos(int32_t& pos) const;

        char16_t Validate(const mrt::Ref<mrt::String>& text, int32_t pos, char16_t ch);
        bool IsValidChar(char16_t c);
        virtual void Append(const mrt::Ref<mrt::String>& input);
        virtual void Append(char16_t input);
        void Insert(char16_t c);
        void Delete();
        void Backspace();
        void ForwardSpace();
        mrt::Ref<mrt::String> GetSelectedString();
        void SendOnValueChanged();
        void SendOnSubmit();
        void SendOnValueChangedAndUpdateLabel();
        void SelectAll();
        void OnFocus() { SelectAll(); }
        void MoveTextStart(bool shift);
        void MoveTextEnd(bool shift);
        static mrt::Ref<mrt::String> get_clipboard();
        static void set_clipboard(const mrt::Ref<mrt::String>& value);
        static bool InPlaceEditing();
        void ProcessEvent(const mrt::Ref<Event>& e) { KeyPressed(e); }
        EditState KeyPressed(const mrt::Ref<Event>& e);
        void OnUpdateSelected(const mrt::Ref<BaseEventData>& eventData) override;

        void MoveLeft(bool shift, bool ctrl);
        void MoveRight(bool shift, bool ctrl);
        // The short forms of MoveUp and MoveDown pass true for the second choice, the same value
        // the outside-drag scroll passes through Up and Down.
        void MoveUp(bool shift) { MoveUp(shift, true); }
        void MoveUp(bool shift, bool goToFirstChar);
        void MoveDown(bool shift) { MoveDown(shift, true); }
        void MoveDown(bool shift, bool goToLastChar);
        int32_t FindNextWordBegin();
        int32_t FindPrevWordBegin();
        int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
        int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
        static int32_t DetermineCharacterLine(int32_t charPos, const mrt::Ref<TextGenerator>& generator);
        static int32_t GetLineStartPosition(const mrt::Ref<TextGenerator>& gen, int32_t line);
        static int32_t GetLineEndPosition(const mrt::Ref<TextGenerator>& gen, int32_t line);
        // The generator of the whole label; created on first use.
        mrt::Ref<TextGenerator> get_cachedInputTextGenerator();

        // ---- focus and on-screen keyboard (InputFieldKeyboard.cpp)
        bool get_shouldHideMobileInput() const;
        void set_shouldHideMobileInput(bool value);
        bool get_shouldActivateOnSelect() const;
        void ActivateInputField();
        void DeactivateInputField();
        void LateUpdate();
        void OnSelect(const mrt::Ref<BaseEventData>& eventData) override;
        void OnDeselect(const mrt::Ref<BaseEventData>& eventData) override;
        void OnPointerClick(const mrt::Ref<PointerEventData>& eventData) override;
        void OnSubmit(const mrt::Ref<BaseEventData>& eventData) override;

        // ---- label, caret and selection (InputFieldDrawing.cpp)
        void UpdateLabel();
        // Has the same early returns as UpdateLabel: without a text component or a font, or from
        // inside a label update that is still running, nothing is refreshed.
        void ForceLabelUpdate() { UpdateLabel(); }
        void MarkGeometryAsDirty();
        void UpdateCaretMaterial();
        void Rebuild(CanvasUpdate update) override;
        // Nothing is left to do at these two stages, because Rebuild does all the canvas work in a
        // single stage.
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}
        // Answers the canvas element interface with the component's own transform. The call names
        // Component explicitly, since an unqualified one would come straight back to this override
        // and never end.
        mrt::Ref<Transform> get_transform() override { return Component::get_transform(); }
        // Qualified for the same reason as get_transform: the interface question is passed to the
        // base class and not back to this method.
        bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
        mrt::Ref<Mesh> get_mesh();
        bool IsSelectionVisible();
        // Nothing is measured ahead of time. The preferred width and height are worked out from
        // m_Text whenever they are asked for, so there is no stored size to keep in step with the
        // text.
        void CalculateLayoutInputHorizontal() override {}
        void CalculateLayoutInputVertical() override {}
        float get_minWidth() override { return 0.0f; }
        float get_preferredWidth() override;
        float get_flexibleWidth() override { return -1.0f; }
        float get_minHeight() override { return 0.0f; }
        float get_preferredHeight() override;
        float get_flexibleHeight() override { return -1.0f; }
        int32_t get_layoutPriority() override { return 1; }
        // The caret object's transform and renderer; null until made.
        mrt::Ref<RectTransform> get_caretRectTransform() const { return m_CaretRectTrans; }
        mrt::Ref<CanvasRenderer> get_caretRenderer() const { return m_CachedInputRenderer; }
        bool get_caretVisible() const { return m_CaretVisible; }
        // The window is half-open: the start is the first character shown and the end is one past
        // the last. With 3 and 8 the label holds characters 3 to 7, five in all.
        int32_t get_drawStart() const { return m_DrawStart; }
        int32_t get_drawEnd() const { return m_DrawEnd; }

        // ---- pointer and drag selection (InputFieldPointer.cpp)
        void OnPointerDown(const mrt::Ref<PointerEventData>& eventData) override;
        void OnBeginDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnEndDrag(const mrt::Ref<PointerEventData>& eventData) override;
        int32_t GetCharacterIndexFromPosition(Vector2 pos);
        int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, const mrt::Ref<TextGenerator>& generator);
        Vector2 ScreenToLocal(Vector2 screen);

        void OnEnable() override;
        void OnDisable() override;

        static void Bind(mrt::ClassBuilder<InputField>& c);

    protected:
        void DoStateTransition(SelectionState state, bool instant) override;

    private:
        // Lets the access struct below read and change private state on behalf of the two
        // coroutines, so the fields themselves need no public setters.
        friend struct InputFieldRoutineAccess;

        void ActivateInputFieldInternal();
        // A typed character of the key table: checked against the font, then appended.
        void TypeKeyCharacter(char16_t c);
        void UpdateCaretFromKeyboard();
        void SetDrawRangeToContainCaretPosition(int32_t caretPos);
        void UpdateGeometry();
        void AssignPositioningIfNeeded();
        void OnFillVBO(const mrt::Ref<Mesh>& vbo);
        void GenerateCaret(VertexHelper& vbo, Vector2 roundingOffset);
        void GenerateHighlight(VertexHelper& vbo, Vector2 roundingOffset);
        void CreateCursorVerts();
        void SetCaretVisible();
        void SetCaretActive();
        bool MayDrag(const mrt::Ref<PointerEventData>& eventData);
        void RegisterTextCallbacks();
        void UnregisterTextCallbacks();
        // Takes the way of finding the new position as a member pointer, so one method can serve
        // several directions. LeftTarget, RightTarget, UpTarget and DownTarget all fit the type;
        // the argument passed on is ctrl for the first two and the goTo choice for the others.
        void MoveCaret(bool shift, bool towardsEnd, bool collapseOnly, int32_t (InputField::*target)(bool), bool argument);
        // Takes two flags and therefore does not fit the pointer type of MoveCaret; LeftTarget and
        // RightTarget have the one-flag form that does.
        int32_t CharacterTarget(bool forwards, bool ctrl);
        int32_t LeftTarget(bool ctrl);
        int32_t RightTarget(bool ctrl);
        int32_t UpTarget(bool goToFirstChar);
        int32_t DownTarget(bool goToLastChar);

        // Serialized, in declaration order (runtime state interleaved as stored).
        mrt::Ref<TouchScreenKeyboard> m_Keyboard;
        mrt::Ref<Text> m_TextComponent;
        mrt::Ref<Graphic> m_Placeholder;
        ContentType m_ContentType = ContentType::Standard;
        InputType m_InputType = InputType::Standard;
        // Stands in for every UTF-16 unit of the text, so the masked label has the same length as
        // the text and caret indexes need no conversion.
        char16_t m_AsteriskChar = u'*';
        TouchScreenKeyboardType m_KeyboardType = TouchScreenKeyboardType::Default;
        LineType m_LineType = LineType::SingleLine;
        bool m_HideMobileInput = false;
        CharacterValidation m_CharacterValidation = CharacterValidation::None;
        int32_t m_CharacterLimit = 0;
        mrt::Ref<SubmitEvent> m_OnEndEdit;
        mrt::Ref<OnChangeEvent> m_OnValueChanged;
        mrt::Ref<OnValidateInput> m_OnValidateInput;
        // The default is a dark grey, 50 / 255 or about 0.2 in each colour channel, and fully
        // opaque. It is used only while m_CustomCaretColor is set.
        Color m_CaretColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
        bool m_CustomCaretColor = false;
        // A light blue with an alpha of 192 / 255, about 0.75, so what lies behind the highlight
        // still shows through a little.
        Color m_SelectionColor = Color(168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f);
        // The full text, unmasked and without any composition: UpdateLabel adds those to copies.
        // It is read there without a null check, so it must be set before the first label update.
        mrt::Ref<mrt::String> m_Text;
        // Above zero the caret blinks. At zero or below no blink routine is started and the caret
        // stays on while the field has focus.
        float m_CaretBlinkRate = 0.85f;
        // In local units of the text, not in pixels: GenerateCaret adds it to an x that is already
        // divided by the pixels per unit. At 2 pixels per unit a width of 1 covers 2 pixels.
        int32_t m_CaretWidth = 1;
        bool m_ReadOnly = false;

        // Also the place where UpdateLabel inserts the composition. It is clamped to the text
        // there, so an index left over from a longer text does no harm to the insertion.
        int32_t m_CaretPosition = 0;
        int32_t m_CaretSelectPosition = 0;
        // Set together with m_CachedInputRenderer when UpdateGeometry makes the caret object. The
        // renderer is the one tested to decide whether the object has to be made.
        mrt::Ref<RectTransform> m_CaretRectTrans;
        // Four vertices, made for the first caret and then reused. Each drawing overwrites their
        // colours and positions, so nothing of the last caret carries over.
        mrt::Ref<mrt::Array<UIVertex>> m_CursorVerts;
        mrt::Ref<TextGenerator> m_InputTextCache;
        mrt::Ref<CanvasRenderer> m_CachedInputRenderer;
        // True while UpdateLabel runs. A nested call, for example one caused by the font or the
        // text changing during the update, sees it and returns at once instead of recursing.
        bool m_PreventFontCallback = false;
        mrt::Ref<Mesh> m_Mesh;
        // The focus flag behind get_isFocused. Without it the label window is first reset to the
        // whole text, the caret mesh is left empty and the blink is not started.
        bool m_AllowInput = false;
        bool m_ShouldActivateNextUpdate = false;
        bool m_UpdateDrag = false;
        bool m_DragPositionOutOfBounds = false;
        // The current phase of the blink. While false, GenerateCaret adds nothing; the highlight
        // does not depend on it.
        bool m_CaretVisible = false;
        // Non-null while a blink runs, which keeps SetCaretActive from starting a second one. The
        // routine's end must clear it, or the caret would never blink again.
        mrt::Ref<Coroutine> m_BlinkCoroutine;
        // In unscaled time. SetCaretVisible sets it anew at each label update, so the blink phase
        // counts from the last change.
        float m_BlinkStartTime = 0.0f;
        int32_t m_DrawStart = 0;
        int32_t m_DrawEnd = 0;
        mrt::Ref<Coroutine> m_DragCoroutine;
        mrt::Ref<mrt::String> m_TextBeforeEditing;
        bool m_WasCanceled = false;
        bool m_HasDoneFocusTransition = false;
        mrt::Ref<WaitForSecondsRealtime> m_WaitForSecondsRealtime;
        mrt::Ref<Event> m_ProcessingEvent;
    };

    // What the caret blink and the outside-drag scroll read and change of
    // the field.
    struct InputFieldRoutineAccess
    {
        using Field = InputField;
        // Turns false when focus is lost or the rate drops to zero or below, the same cases in
        // which SetCaretActive does not start a blink.
        static bool Blinking(Field& f) { return f.m_AllowInput && f.m_CaretBlinkRate > 0.0f; }
        static float Rate(Field& f) { return f.m_CaretBlinkRate; }
        static float StartTime(Field& f) { return f.m_BlinkStartTime; }
        // Returned by reference so that the blink can change the flag itself. A change becomes
        // visible only after MarkCaretDirty, because the flag is read when the mesh is rebuilt.
        static bool& Shown(Field& f) { return f.m_CaretVisible; }
        static bool HasSelection(Field& f) { return f.get_hasSelection(); }
        static void MarkCaretDirty(Field& f) { f.MarkGeometryAsDirty(); }
        // Only forgets the handle and stops nothing, so it belongs at the very end of the routine:
        // from then on SetCaretActive may start a new one.
        static void BlinkEnded(Field& f) { f.m_BlinkCoroutine = nullptr; }

        static mrt::Ref<RectTransform> ScrollRect(Field& f);
        static bool PointerPosition(const mrt::Ref<PointerEventData>& eventData, Vector2& position);
        static bool MultiLine(Field& f) { return f.get_multiLine(); }
        // All four moves pass true for shift, so that the drag extends the selection rather than
        // moving a bare caret. Left and Right pass false for ctrl and so do not ask for word
        // steps.
        static void Up(Field& f) { f.MoveUp(true, true); }
        static void Down(Field& f) { f.MoveDown(true, true); }
        static void Left(Field& f) { f.MoveLeft(true, false); }
        static void Right(Field& f) { f.MoveRight(true, false); }
        static void RefreshLabel(Field& f) { f.UpdateLabel(); }
        // The field's one realtime wait, set to the pause.
        static mrt::Ref<mrt::Object> StepWait(Field& f, float seconds);
        static void DragEnded(Field& f) { f.m_DragCoroutine = nullptr; }
    };
    // The caret blink: visible at once, then one step per frame while focused.
    using InputFieldBlink = CaretBlinkRoutine<InputFieldRoutineAccess>;
    // Extends the selection while a drag rests outside the text.
    using InputFieldDragOutside = DragScrollRoutine<InputFieldRoutineAccess>;

    void RegisterInputFieldClasses(mrt::Assembly& ui);
}
