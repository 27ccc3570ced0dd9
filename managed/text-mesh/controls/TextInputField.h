/*
 * One string is edited here while its selection is tracked in two index spaces, string positions
 * and laid-out characters, which have to be kept in step. Key events, pointer events and the
 * on-screen keyboard all end up changing that string and those indices, after which the label is
 * refreshed and the caret mesh rebuilt through the ICanvasElement calls. Conversions between the
 * index spaces depend on the label's layout, so they are only as current as its last rebuild. The
 * blink and the drag scroll are routines shared with other controls, and they reach the field only
 * through MTX_TextInputFieldRoutineAccess.
 */
#pragma once

// The rich-text entry control: a selectable that edits one string shown by
// a separate text component (its label) inside a viewport. It filters every
// entered character, keeps the selection both as indices into the string
// and as indices into the label's laid-out characters, and draws only its
// caret or its selection quads, into a mesh on a caret object of its own.
// Where the device has an on-screen keyboard the keyboard owns the text
// while the field is focused; elsewhere key events edit it in place.
// Main thread only.
//
// One class in four files: TextInputFieldModel.cpp (settings, events,
// filter, focus, lifecycle), TextInputFieldEditing.cpp (indices, keys,
// edits, caret moves, pointer), TextInputFieldKeyboard.cpp (the keyboard,
// composition, keeping the caret in view, scrolling) and
// TextInputFieldDrawing.cpp (label refresh, blink, caret geometry).

#include <cstdint>
#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/Input/TouchScreenKeyboard.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/InputField/InputFieldRoutines.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/controls/SmallInputComponents.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"

namespace VezozEngine::UI
{
    // Both types appear here only inside a Ref or as a reference parameter, so declaring their
    // names is enough.
    class Graphic;
    class VertexHelper;
}

namespace VezozEngine::TextMesh
{
    using UI::Alive;

    // Besides the input handlers, the field implements ICanvasElement, so the canvas update pass
    // can call Rebuild on it in the same way as on a graphic.
    class MTX_TextInputField : public UI::Selectable,
                               public UI::IUpdateSelectedHandler,
                               public UI::IBeginDragHandler,
                               public UI::IDragHandler,
                               public UI::IEndDragHandler,
                               public UI::IPointerClickHandler,
                               public UI::ISubmitHandler,
                               public UI::IScrollHandler,
                               public UI::ICanvasElement
    {
        MRT_CLASS(MTX_TextInputField, UI::Selectable)
    public:
        // The underlying type and every number are fixed, so a value kept as a plain integer keeps
        // its meaning. Add new kinds at the end and do not renumber the existing ones.
        enum class ContentKind : int32_t
        {
            FreeText = 0,
            FreeTextCorrected = 1,
            WholeNumber = 2,
            DecimalValue = 3,
            LettersDigits = 4,
            PersonName = 5,
            MailAddress = 6,
            Secret = 7,
            DigitCode = 8,
            UserDefined = 9,
        };
        // OneLine is the one listed mode for which get_IsMultiLine is false. A further multi-line
        // mode would also have to be added to that test.
        enum class LineMode : int32_t
        {
            OneLine = 0,
            MultiLineSubmit = 1,
            MultiLineNewline = 2,
        };
        enum class EntryMode : int32_t
        {
            Plain = 0,
            Correcting = 1,
            Masked = 2,
        };
        enum class CharFilterMode : int32_t
        {
            NoFilter = 0,
            Digits = 1,
            SignedInteger = 2,
            SignedDecimal = 3,
            AsciiLettersDigits = 4,
            NameLetters = 5,
            PatternMatch = 6,
            MailChars = 7,
            ExternalValidator = 8,
        };
        // HandleKey reports through this whether editing goes on, so its caller has to look at the
        // result of each key it passes in.
        enum class EditResult : int32_t
        {
            KeepEditing = 0,
            EndEditing = 1,
        };

        // EditEvent, FocusEvent and ChangeEvent carry the same payload, one string, but are
        // separate types, so an event of one kind cannot be assigned to a slot of another.
        // editEnded and submitted share EditEvent, and there the compiler cannot catch a mix-up.
        class EditEvent final : public Events::VezozEvent<mrt::Ref<mrt::String>>
        {
            MRT_CLASS(EditEvent, Events::VezozEvent<mrt::Ref<mrt::String>>)
        };
        class FocusEvent final : public Events::VezozEvent<mrt::Ref<mrt::String>>
        {
            MRT_CLASS(FocusEvent, Events::VezozEvent<mrt::Ref<mrt::String>>)
        };
        class ChangeEvent final : public Events::VezozEvent<mrt::Ref<mrt::String>>
        {
            MRT_CLASS(ChangeEvent, Events::VezozEvent<mrt::Ref<mrt::String>>)
        };
        using RangeEventBase = Events::VezozEvent<mrt::Ref<mrt::String>, int32_t, int32_t>;
        class SelectionRangeEvent final : public RangeEventBase
        {
            // The base goes by an alias because the preprocessor would take the commas in
            // VezozEvent<mrt::Ref<mrt::String>, int32_t, int32_t> for separators between macro
            // arguments.
            MRT_CLASS(SelectionRangeEvent, RangeEventBase)
        };
        // (text, position, added character) -> the character to add; 0 refuses.
        using CharFilterCallback = mrt::Delegate<char16_t(mrt::Ref<mrt::String>, int32_t, char16_t)>;

        // The size is part of the declaration, so adding a separator means changing it here as
        // well as in the definition. Walk the array by its size and do not look for a terminating
        // zero.
        static const char16_t wordSeparators[6];
        // The leading space separates the suffix from the name it follows: after Name it gives
        // Name Input Caret.
        static constexpr std::u16string_view kCaretObjectSuffix = u" Input Caret";
        // One zero-width character after the shown text: the caret's place at its end.
        static constexpr char16_t kLabelSuffix = 0x200B;
        // Has to match the engine's own command name exactly, capitals included, or the comparison
        // fails.
        static constexpr std::u16string_view kSelectAllCommand = u"SelectAll";

        MTX_TextInputField();

        // ---- settings, events and focus (TextInputFieldModel.cpp)
        mrt::Ref<mrt::String> get_Text() const { return text; }
        void set_Text(const mrt::Ref<mrt::String>& value);
        bool get_HasFocus() const { return focused; }
        bool get_HideNativeInput() const;
        void set_HideNativeInput(bool value);
        float get_BlinkRate() const { return blinkRate; }
        void set_BlinkRate(float value);
        int32_t get_CaretThickness() const { return caretThickness; }
        void set_CaretThickness(int32_t value);
        mrt::Ref<RectTransform> get_Viewport() const { return viewport; }
        void set_Viewport(const mrt::Ref<RectTransform>& value);
        mrt::Ref<MTX_TextBase> get_Label() const { return label; }
        void set_Label(const mrt::Ref<MTX_TextBase>& value);
        mrt::Ref<UI::Graphic> get_Placeholder() const { return placeholder; }
        void set_Placeholder(const mrt::Ref<UI::Graphic>& value);
        mrt::Ref<UI::Scrollbar> get_Scrollbar() const { return scrollbar; }
        void set_Scrollbar(const mrt::Ref<UI::Scrollbar>& value);
        float get_WheelFactor() const { return wheelFactor; }
        void set_WheelFactor(float value);
        // Without the tint the label's colour (white without a label).
        Color get_CaretTint() const;
        // The getter can return the label's colour instead of the stored one, so
        // set_CaretTint(get_CaretTint()) may replace caretTint with that colour.
        void set_CaretTint(Color value);
        bool get_UseCaretTint() const { return useCaretTint; }
        void set_UseCaretTint(bool value);
        Color get_SelectionTint() const { return selectionTint; }
        void set_SelectionTint(Color value);
        mrt::Ref<EditEvent> get_EditEnded() const { return editEnded; }
        void set_EditEnded(const mrt::Ref<EditEvent>& value);
        mrt::Ref<EditEvent> get_Submitted() const { return submitted; }
        void set_Submitted(const mrt::Ref<EditEvent>& value);
        mrt::Ref<FocusEvent> get_FocusGained() const { return focusGained; }
        void set_FocusGained(const mrt::Ref<FocusEvent>& value);
        mrt::Ref<FocusEvent> get_FocusLost() const { return focusLost; }
        void set_FocusLost(const mrt::Ref<FocusEvent>& value);
        mrt::Ref<SelectionRangeEvent> get_RangeSelected() const { return rangeSelected; }
        void set_RangeSelected(const mrt::Ref<SelectionRangeEvent>& value);
        mrt::Ref<SelectionRangeEvent> get_RangeReleased() const { return rangeReleased; }
        void set_RangeReleased(const mrt::Ref<SelectionRangeEvent>& value);
        mrt::Ref<ChangeEvent> get_ValueChanged() const { return valueChanged; }
        void set_ValueChanged(const mrt::Ref<ChangeEvent>& value);
        mrt::Ref<CharFilterCallback> get_CharFilterCallback() const { return charFilterCallback; }
        void set_CharFilterCallback(const mrt::Ref<CharFilterCallback>& value);
        int32_t get_MaxLength() const { return maxLength; }
        void set_MaxLength(int32_t value);
        float get_GlobalFontSize() const { return globalFontSize; }
        void set_GlobalFontSize(float value);
        mrt::Ref<MTX_FontAssetData> get_GlobalFont() const { return globalFont; }
        void set_GlobalFont(const mrt::Ref<MTX_FontAssetData>& value);
        bool get_SelectOnActivate() const { return selectOnActivate; }
        // Stores the flag and nothing else. Changing it while the field is focused does not alter
        // the present selection; it counts when it is next read.
        void set_SelectOnActivate(bool value) { selectOnActivate = value; }
        bool get_ResetViewOnDeactivate() const { return resetViewOnDeactivate; }
        void set_ResetViewOnDeactivate(bool value) { resetViewOnDeactivate = value; }
        bool get_RestoreOnCancel() const { return restoreOnCancel; }
        void set_RestoreOnCancel(bool value) { restoreOnCancel = value; }
        bool get_EditRawText() const { return editRawText; }
        void set_EditRawText(bool value) { editRawText = value; }
        bool get_Locked() const { return locked; }
        void set_Locked(bool value) { locked = value; }
        bool get_ParseTags() const { return parseTags; }
        void set_ParseTags(bool value);
        ContentKind get_ContentKind() const { return contentKind; }
        void set_ContentKind(ContentKind value);
        LineMode get_LineMode() const { return lineMode; }
        void set_LineMode(LineMode value);
        EntryMode get_EntryMode() const { return entryMode; }
        void set_EntryMode(EntryMode value);
        int32_t get_KeyboardKind() const { return keyboardKind; }
        void set_KeyboardKind(int32_t value);
        CharFilterMode get_CharFilter() const { return charFilter; }
        void set_CharFilter(CharFilterMode value);
        mrt::Ref<TextInputValidator> get_Validator() const { return validator; }
        void set_Validator(const mrt::Ref<TextInputValidator>& value);
        mrt::Ref<mrt::String> get_FilterPattern() const { return filterPattern; }
        // Only the reference is stored. The pattern is not examined here, so a malformed one shows
        // up when it is first used.
        void set_FilterPattern(const mrt::Ref<mrt::String>& value) { filterPattern = value; }
        // Worked out from lineMode on each call, so there is no second flag that could disagree
        // with it.
        bool get_IsMultiLine() const { return lineMode == LineMode::MultiLineSubmit || lineMode == LineMode::MultiLineNewline; }
        char16_t get_MaskChar() const { return maskChar; }
        void set_MaskChar(char16_t value);
        bool get_Cancelled() const { return cancelled; }

        void ApplyGlobalFontSize();
        void ApplyGlobalFont();
        void ApplyContentKind();
        // Takes the current text and the position as well as the character, because a character
        // can be acceptable in one place and not in another, as a minus sign is in a signed
        // number. CharFilterCallback has the same three parameters.
        char16_t FilterChar(const mrt::Ref<mrt::String>& current, int32_t position, char16_t character);
        void RequestActivation();
        void Activate();
        void Deactivate();
        void OnEnable() override;
        void OnDisable() override;
        // The parameter has the general Object type, so the rebuilt object is not necessarily this
        // field's label.
        void OnTextChanged(mrt::Ref<Object> rebuilt);
        void OnSelect(const mrt::Ref<UI::BaseEventData>& eventData) override;
        void OnPointerClick(const mrt::Ref<UI::PointerEventData>& eventData) override;
        void OnDeselect(const mrt::Ref<UI::BaseEventData>& eventData) override;
        void OnSubmit(const mrt::Ref<UI::BaseEventData>& eventData) override;
        void ForceRefreshLabel() { RefreshLabel(); }
        void NotifyChangeAndRefresh();
        void NoOp() {}

        // ---- indices, keys, edits and the pointer (TextInputFieldEditing.cpp)
        int32_t AnchorTextIndex();
        // The overload with an argument is the setter. The anchor is the end where a selection
        // began and the focus is the end that moves, so the focus may be smaller: selecting
        // leftwards from 5 to 2 leaves anchor 5 and focus 2. Code that cuts or draws the range has
        // to put the two in order first.
        void AnchorTextIndex(int32_t value);
        int32_t FocusTextIndex();
        void FocusTextIndex(int32_t value);
        // The character pair describes the same selection as the string pair, but counts what the
        // label laid out. Never pass an index from one space to a method that expects the other.
        int32_t AnchorCharIndex();
        void AnchorCharIndex(int32_t value);
        int32_t FocusCharIndex();
        void FocusCharIndex(int32_t value);
        // Both clamps are const and return the limited index without storing it, so the caller has
        // to use the result.
        int32_t ClampTextIndex(int32_t index) const;
        int32_t ClampCharIndex(int32_t index) const;
        // With tags parsed, the H in <b>Hi</b> is character 0 but string index 3, and the i is
        // character 1 at string index 4. Several string positions can belong to one character
        // position, so converting there and back need not return the starting index.
        int32_t CharIndexFromTextIndex(int32_t textIndex) const;
        int32_t TextIndexFromCharIndex(int32_t charIndex) const;
        int32_t get_CaretCharIndex();
        void set_CaretCharIndex(int32_t value);
        int32_t get_SelectionAnchorCharIndex();
        void set_SelectionAnchorCharIndex(int32_t value);
        int32_t get_SelectionFocusCharIndex();
        void set_SelectionFocusCharIndex(int32_t value);
        int32_t get_CaretTextIndex();
        void set_CaretTextIndex(int32_t value);
        int32_t get_SelectionAnchorTextIndex();
        void set_SelectionAnchorTextIndex(int32_t value);
        int32_t get_SelectionFocusTextIndex();
        void set_SelectionFocusTextIndex(int32_t value);
        // Compares string positions, not visible characters. In <b>Hi</b> an anchor of 0 and a
        // focus of 3 count as a selection, although only the tag lies between them.
        bool HasSelection() { return AnchorTextIndex() != FocusTextIndex(); }
        mrt::Ref<mrt::String> get_SelectedText();
        // Static, as the copy buffer belongs to no single field: text copied from one can be
        // pasted into another.
        static mrt::Ref<mrt::String> get_CopyBuffer();
        static void set_CopyBuffer(const mrt::Ref<mrt::String>& value);
        // Static, so the answer cannot depend on the settings of one field, hideNativeInput
        // included.
        static bool get_EditsInPlace();
        // The engine's current input-method composition; never null.
        static mrt::Ref<mrt::String> CompositionString();

        void OnUpdateSelected(const mrt::Ref<UI::BaseEventData>& eventData) override;
        EditResult HandleEvent(const mrt::Ref<Event>& e) { return HandleKey(e); }
        EditResult HandleKey(const mrt::Ref<Event>& e);
        bool IsAcceptedChar(char16_t c);
        // AppendText and AppendChar are the virtual entry points of the edits. InsertChar and the
        // delete methods are not virtual, so a subclass cannot intercept them.
        virtual void AppendText(const mrt::Ref<mrt::String>& input);
        virtual void AppendChar(char16_t input);
        void InsertChar(char16_t c);
        void RemoveSelection();
        void DeleteBackward();
        void DeleteForward();
        void SelectWholeText();
        void ApplyFocusSelection();
        // shift keeps the anchor where it is and so extends the selection; ctrl asks for a step by
        // word. The drag scroll passes true and false, which extends by single steps.
        void CaretLeft(bool shift, bool ctrl);
        void CaretRight(bool shift, bool ctrl);
        int32_t NextWordStart();
        int32_t PreviousWordStart();
        void MoveToTextStart(bool shift);
        void MoveToTextEnd(bool shift);
        void MoveToLineStart(bool shift, bool ctrl);
        void MoveToLineEnd(bool shift, bool ctrl);
        void CaretUp(bool shift, bool toFirst);
        void CaretDown(bool shift, bool toLast);
        void PageUp(bool shift, bool toFirst);
        void PageDown(bool shift, bool toLast);
        // The four searches only compute an index and leave the caret alone, which is why they are
        // const. They share one signature because MoveVertically takes any of them as a member
        // pointer, so changing one signature means changing all four.
        int32_t CharIndexOneLineUp(int32_t p, bool toFirst) const;
        int32_t CharIndexOneLineDown(int32_t p, bool toLast) const;
        int32_t CharIndexOnePageUp(int32_t p, bool toFirst) const;
        int32_t CharIndexOnePageDown(int32_t p, bool toLast) const;
        bool CanDrag(const mrt::Ref<UI::PointerEventData>& eventData);
        void OnPointerDown(const mrt::Ref<UI::PointerEventData>& eventData) override;
        void OnBeginDrag(const mrt::Ref<UI::PointerEventData>& eventData) override;
        void OnDrag(const mrt::Ref<UI::PointerEventData>& eventData) override;
        void OnEndDrag(const mrt::Ref<UI::PointerEventData>& eventData) override;

        // ---- keyboard, composition and scrolling (TextInputFieldKeyboard.cpp)
        void LateUpdate();
        void KeepCaretInView(bool visible, float x, float y, float height);
        void ScrollToFraction(float fraction);
        // SyncScrollbar carries the field's scroll position to the bar and OnScrollbarMoved
        // carries the bar's back to the field. The two directions can trigger each other, so take
        // care when changing either one.
        void SyncScrollbar();
        void OnScrollbarMoved(float value);
        void OnScroll(const mrt::Ref<UI::PointerEventData>& eventData) override;

        // ---- label, blink and caret geometry (TextInputFieldDrawing.cpp)
        void RefreshLabel();
        void RestartCaretBlink();
        void EnsureCaretBlink();
        // Hands back a routine and does not start it; the blink runs only once something drives
        // the returned enumerator.
        mrt::Ref<mrt::IEnumerator> CreateCaretBlinkRoutine();
        void MarkCaretDirty();
        // The canvas pass gives the stage as an argument, and one pass has several stages, so the
        // work has to be tied to the right one or it would be repeated.
        void Rebuild(UI::CanvasUpdate stage) override;
        // The interface requires this call and the next one, but the field has nothing left to do
        // at either point.
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}
        // The qualified call matters: a plain get_transform() here would call this override again
        // without end. The override makes the interface answer with the component's own transform.
        mrt::Ref<Transform> get_transform() override { return Component::get_transform(); }
        // Qualified for the same reason as get_transform, since an unqualified call would recurse.
        bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
        void UpdateCaretGeometry();
        mrt::Ref<Mesh> GetCaretMesh();
        void CreateCaretVertices();
        void BuildCaretMesh(const mrt::Ref<Mesh>& target);
        // Both quad builders write into a builder owned by the caller, so they have no result to
        // return and the caller turns the vertices into a mesh.
        void BuildCaretQuad(UI::VertexHelper& builder);
        void BuildSelectionQuads(UI::VertexHelper& builder);
        void AlignCaretRect();

        static void Bind(mrt::ClassBuilder<MTX_TextInputField>& c);

        // Fields, in declaration order.
        mrt::Ref<TouchScreenKeyboard> keyboard;
        mrt::Ref<RectTransform> viewport;
        mrt::Ref<MTX_TextBase> label;
        mrt::Ref<UI::Graphic> placeholder;
        mrt::Ref<UI::Scrollbar> scrollbar;
        float scrollValue = 0.0f;
        float wheelFactor = 1.0f;
        // The defaults of contentKind, entryMode, lineMode and charFilter are all the enumerators
        // numbered 0, so a new field takes plain, unfiltered text on one line.
        ContentKind contentKind = ContentKind::FreeText;
        EntryMode entryMode = EntryMode::Plain;
        char16_t maskChar = u'*';
        int32_t keyboardKind = 0;
        LineMode lineMode = LineMode::OneLine;
        bool hideNativeInput = false;
        CharFilterMode charFilter = CharFilterMode::NoFilter;
        mrt::Ref<mrt::String> filterPattern;
        float globalFontSize = 14.0f;
        int32_t maxLength = 0;
        mrt::Ref<EditEvent> editEnded;
        mrt::Ref<EditEvent> submitted;
        mrt::Ref<FocusEvent> focusGained;
        mrt::Ref<FocusEvent> focusLost;
        mrt::Ref<SelectionRangeEvent> rangeSelected;
        mrt::Ref<SelectionRangeEvent> rangeReleased;
        mrt::Ref<ChangeEvent> valueChanged;
        mrt::Ref<CharFilterCallback> charFilterCallback;
        // Counts only while useCaretTint is true. Each colour channel is 50 / 255, about 0.196,
        // which gives an opaque dark grey.
        Color caretTint{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
        bool useCaretTint = false;
        // The channels are about 0.659, 0.808 and 1.0, a light blue, and the alpha of 192 / 255,
        // about 0.753, lets what lies behind the selection show through.
        Color selectionTint{168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f};
        mrt::Ref<mrt::String> text;
        // Zero or a negative rate stops the blink, because Blinking requires a value above 0.
        float blinkRate = 0.85f;
        int32_t caretThickness = 1;
        bool locked = false;
        bool parseTags = true;
        // These two string indices and the two character indices below describe one selection.
        // Code that writes one pair directly has to update the other or mark it as out of date.
        int32_t anchorTextIndex = 0;
        int32_t focusTextIndex = 0;
        int32_t anchorCharIndex = 0;
        int32_t focusCharIndex = 0;
        mrt::Ref<RectTransform> caretRect;
        mrt::Ref<mrt::Array<UIVertex>> caretVertices;
        mrt::Ref<CanvasRenderer> caretRenderer;
        Vector2 textHomePosition{0.0f, 0.0f};
        Vector2 lastCaretPosition{0.0f, 0.0f};
        mrt::Ref<Mesh> caretMesh;
        bool focused = false;
        bool pendingActivation = false;
        bool dragging = false;
        bool dragOutside = false;
        // The blink routine changes this through the reference that Shown returns, so other code
        // should expect it to flip between frames.
        bool caretShown = false;
        // Null means that no blink is running. BlinkEnded clears it when the routine finishes; a
        // stale reference would make a finished blink look as if it were still going.
        mrt::Ref<Coroutine> blinkRoutine;
        // The blink routine reads this as its start time, so writing it shifts the phase of a
        // blink that is already running.
        float blinkEpoch = 0.0f;
        // Cleared by DragEnded in the same way as blinkRoutine, so that a later drag can start a
        // new routine.
        mrt::Ref<Coroutine> dragRoutine;
        mrt::Ref<mrt::String> textAtActivation;
        bool cancelled = false;
        bool holdHighlight = false;
        bool scrollbarDirty = false;
        bool scrollbarSyncing = false;
        bool afterBackspace = false;
        float lastClickTime = 0.0f;
        // Compared with the time since lastClickTime: with 0.5, a press 0.4 after the last one
        // falls inside the interval and one 0.6 after it does not.
        float doubleClickInterval = 0.5f;
        mrt::Ref<MTX_FontAssetData> globalFont;
        bool selectOnActivate = true;
        bool allSelected = false;
        bool resetViewOnDeactivate = true;
        bool restoreOnCancel = true;
        bool editRawText = true;
        mrt::Ref<TextInputValidator> validator;
        bool rangeEventSent = false;
        // Marks the string indices as behind the character indices. Until they are brought up to
        // date, HasSelection, which compares string indices, may answer for an older selection.
        bool textIndicesStale = false;
        bool caretMoved = false;
        mrt::Ref<Event> pendingEvent;

    protected:
        void DoStateTransition(SelectionState state, bool instant) override;

    private:
        friend struct MTX_TextInputFieldRoutineAccess;

        // A borrowed pointer, not a Ref: it keeps nothing alive, so use it at once and do not hold
        // it across a rebuild of the label.
        const TextLayoutInfo* Layout() const;
        int32_t NumChars() const;
        // The character nearest to pen position x among first..last
        // (exclusive) of the line and page searches.
        int32_t ScanLine(int32_t first, float x, int32_t last) const;
        // Character index and side (1 left half, 2 right half) under a
        // screen point; -1 when nothing lies there.
        int32_t CharIndexAndSideAt(Vector2 screen, const mrt::Ref<Camera>& camera, int32_t& side) const;
        int32_t WordAt(Vector2 screen, const mrt::Ref<Camera>& camera) const;
        void RaiseValueChanged();
        // A typed character of the key table: checked against the font, then appended.
        void TypeKeyCharacter(char16_t c);
        void RaiseRangeReleased();
        // Here shift again decides between moving the focus alone and moving both ends.
        // SetTextIndicesFromTarget takes a character index as its target but, going by its name,
        // writes the string pair, so a conversion lies between the two.
        void SetCaretFromTarget(bool shift, int32_t target);
        void SetTextIndicesFromTarget(bool shift, int32_t charTarget);
        // One body serves line and page moves in both directions, with the difference passed in as
        // search and called as (this->*search)(index, toEnd). up and search are separate
        // arguments, so the caller has to make them agree: up as true belongs with one of the two
        // upward searches.
        void MoveVertically(bool shift, bool up, bool toEnd, int32_t (MTX_TextInputField::*search)(int32_t, bool) const);
        void MoveLabel(Vector2 delta);
        void ScrollPage(bool up);
        void StopCaretBlink();
        void CopyBackKeyboardText();
        // True adds the callbacks and false removes them. When the label is replaced, the removal
        // has to run while label still refers to the old component, or the old one would go on
        // calling this field.
        void RegisterLabelCallbacks(bool add);
        // Kept per field, so a warning about the pattern need not be repeated for each typed
        // character.
        bool patternWarned = false;
    };

    // What the caret blink and the drag scroll read and change of the field.
    struct MTX_TextInputFieldRoutineAccess
    {
        using Field = MTX_TextInputField;
        // Both conditions have to hold, so losing focus or setting the rate to 0 is enough to end
        // the blink at its next check.
        static bool Blinking(Field& f) { return f.focused && f.blinkRate > 0.0f; }
        static float Rate(Field& f) { return f.blinkRate; }
        static float StartTime(Field& f) { return f.blinkEpoch; }
        // Returns a reference, so the routine writes caretShown in place. The write alone redraws
        // nothing; MarkCaretDirty has to follow before the change can be seen.
        static bool& Shown(Field& f) { return f.caretShown; }
        static bool HasSelection(Field& f) { return f.HasSelection(); }
        static void MarkCaretDirty(Field& f) { f.MarkCaretDirty(); }
        // Only drops the reference. It does not stop a routine, so it belongs at the point where
        // the routine has already come to its end.
        static void BlinkEnded(Field& f) { f.blinkRoutine = nullptr; }

        static mrt::Ref<RectTransform> ScrollRect(Field& f);
        // The position comes back through the reference parameter and the result tells whether it
        // was obtained, so test the result before using position.
        static bool PointerPosition(const mrt::Ref<UI::PointerEventData>& eventData, Vector2& position);
        static bool MultiLine(Field& f) { return f.get_IsMultiLine(); }
        // The first true is shift, which keeps the anchor fixed while the drag extends the
        // selection. The second is toFirst, and Down passes toLast in the same way, so the drag
        // can reach the ends of the text.
        static void Up(Field& f) { f.CaretUp(true, true); }
        static void Down(Field& f) { f.CaretDown(true, true); }
        // The false is ctrl, so each step of the drag scroll moves by one position and not by a
        // whole word.
        static void Left(Field& f) { f.CaretLeft(true, false); }
        static void Right(Field& f) { f.CaretRight(true, false); }
        static void RefreshLabel(Field& f) { f.RefreshLabel(); }
        // A new scaled-time wait for each pause.
        static mrt::Ref<mrt::Object> StepWait(Field& f, float seconds);
        // Like BlinkEnded, this only forgets the routine, which must already be finishing when it
        // is called.
        static void DragEnded(Field& f) { f.dragRoutine = nullptr; }
    };
    // The blink: shown at once, then one step per frame while the rate is positive.
    using MTX_CaretBlinkRoutine = UI::CaretBlinkRoutine<MTX_TextInputFieldRoutineAccess>;
    // Extends the selection while a drag rests outside the viewport.
    using MTX_DragScrollRoutine = UI::DragScrollRoutine<MTX_TextInputFieldRoutineAccess>;

    void RegisterTextInputFieldClasses(mrt::Assembly& textMesh);
}
