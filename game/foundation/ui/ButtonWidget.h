#pragma once

// The game's button: wraps the UI button with its label and icons. Panels
// bind one handler per button through BindClick; a process-wide click lock
// (one time stamp for every button) makes all buttons ignore clicks for the
// settings' lock time after an action that starts a transition.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/foundation/core/GameConfig.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "game/foundation/ui/VectorImage.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/Image.h"
#include "managed/engine/Events/VezozEvent.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{

    class ButtonWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ButtonWidget, TallowinCommonCore::CommonBehaviour)
    public:
        using Handler = VezozEngine::Events::EventCallback<>;
        using ClickedCallback = mrt::Action<>;
        // Where the lock time comes from: the game's settings of the
        // application root, installed by the layer that owns the root.
        using SettingsSource = mrt::Ref<GameConfig> (*)();

        ButtonWidget();

        mrt::Ref<GameConfig> config;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<ClickedCallback> Clicked;

        static constexpr const char* kNullHandlerError = "ButtonWidget: BindClick was given no handler; the button does nothing.";
        static constexpr const char* kNoButtonError = "ButtonWidget: no button to colour.";

        static bool get_IsLocked();
        static void set_IsLocked(bool value);
        // Locks every button, then runs the action.
        static void InvokeLocked(const mrt::Ref<mrt::Action<>>& action);
        static void SetSettingsSource(SettingsSource source);
        // The root's settings; null before a root with settings exists.
        static mrt::Ref<GameConfig> CurrentSettings();
        // The lock time in seconds; the settings' default without settings.
        static float LockSeconds();

        void Awake();

        // The parts are found in Awake, or on first use by a widget bound
        // before its object was ever active.
        mrt::Ref<VezozEngine::UI::Button> get_button();
        mrt::Ref<VezozEngine::RectTransform> get_buttonRect();
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> get_label();
        mrt::Ref<VezozEngine::UI::Image> get_iconImage();
        mrt::Ref<VectorImage> get_iconVector();
        mrt::Ref<VezozEngine::RectTransform> get_rect();
        mrt::Ref<ButtonWidget> get_Self() { return mrt::Ref<ButtonWidget>(this); }

        // Replaces whatever handler the button had; keyboard navigation off.
        void BindClick(const mrt::Ref<Handler>& handler);
        void ClearClickListeners();
        // As if clicked: the bound handler still honours the lock.
        void InvokeClick();

        void SetText(const mrt::Ref<mrt::String>& text);
        void SetTextOnly(const mrt::Ref<mrt::String>& text);
        // The filled look: the caption gives way to the filled object (a
        // button without one only loses its caption).
        void SetFilled(bool filled);
        mrt::Ref<VezozEngine::GameObject> filledObject;
        void SetRightToLeft(bool flag);

        mrt::Ref<VezozEngine::Sprite> GetIconSprite();
        void SetIconSprite(const mrt::Ref<VezozEngine::Sprite>& sprite);
        void SetVectorIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        void HideIcons();

        bool IsInteractable();
        // The look only: a switched-off widget still gets clicks, so that its
        // handler can answer them (usually with Shake).
        void SetInteractable(bool interactable);
        // The UI button's own flag: greyed out, no clicks.
        void SetSelectable(bool interactable);
        void SetSelectableIfPresent(bool interactable);
        void SetNormalColor(float r, float g, float b, float a);
        void SetAnchoredPosition(float x, float y);

        void Shake();
        corokit::CoroutineHandle Pulse();

        static void Bind(mrt::ClassBuilder<ButtonWidget>& c);

    protected:
        // Called by SetText with the same text; derived buttons add to it.
        virtual void OnTextSet(const mrt::Ref<mrt::String>& text);

        mrt::Ref<VezozEngine::UI::Button> button;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label;
        mrt::Ref<VezozEngine::UI::Image> iconImage;
        mrt::Ref<VectorImage> iconVector;
        mrt::Ref<VezozEngine::RectTransform> buttonRect;
        mrt::Ref<VezozEngine::RectTransform> rect;
        int64_t pulseHandle = 0;
        bool disabled = false;
        bool partsFound = false;

        void FindParts(bool includeInactive);
        void EnsureParts();

    private:
        static inline float s_LockTime = -3.4028235e38f;
        static inline SettingsSource s_Settings = nullptr;
    };

    void RegisterButtonWidgetClasses(mrt::Assembly& assembly);
}
