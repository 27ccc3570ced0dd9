#pragma once

// Text fields that clear a proposed text when the player starts typing and
// put the previous text back when the player leaves the field empty: one for
// the UI package's input field, one for the mesh text's, which also applies
// the game's per-kind character limits.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GameConfig.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/text-mesh/controls/TextInputField.h"
#include "managed/ui/InputField/InputField.h"
#include "managed/ui/Text/Text.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class InputFieldRestorer : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(InputFieldRestorer, TallowinCommonCore::CommonBehaviour)
    public:
        InputFieldRestorer();

        mrt::Ref<VezozEngine::Object> extra;

        void Awake();
        void Start();
        void Update();
        // The field's end of an edit: an empty text gives the previous one back.
        void OnEditEnded(const mrt::Ref<mrt::String>& text);

        static void Bind(mrt::ClassBuilder<InputFieldRestorer>& c);

    private:
        mrt::Ref<VezozEngine::UI::InputField> field;
        mrt::Ref<mrt::String> previousText;
        bool wasFocused = false;
    };

    class TextInputWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TextInputWidget, TallowinCommonCore::CommonBehaviour)
    public:
        using Field = VezozEngine::TextMesh::MTX_TextInputField;
        using Callback = mrt::Action<>;
        using TextListener = VezozEngine::Events::EventCallback<mrt::Ref<mrt::String>>;

        static constexpr const char* kNullTextError = "TextInputWidget: SetText was given no text; the field is emptied.";

        TextInputWidget();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<GameConfig> config;
        // Selects the character limit: see GameConfig::GetTextInputLimit.
        int32_t kind = 0;
        mrt::Ref<Callback> Focused;
        mrt::Ref<Callback> EditEnded;

        void Awake();
        void Start();
        void Update();
        // The field's end of an edit: blank gives the previous text back;
        // the first change the player makes marks the text as theirs.
        void OnEditEnded(const mrt::Ref<mrt::String>& text);

        mrt::Ref<mrt::String> GetText();
        mrt::Ref<Field> GetField() { return field; }
        // A proposal again: the next focus clears it.
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetValueChangedListener(const mrt::Ref<TextListener>& listener);

        static void Bind(mrt::ClassBuilder<TextInputWidget>& c);

    private:
        mrt::Ref<Field> field;
        mrt::Ref<mrt::String> previousText;
        bool edited = false;
        bool wasFocused = false;
    };

    void RegisterTextInputWidgetClasses(mrt::Assembly& assembly);
}
