#pragma once

// VezozEngine.GUIUtility: what sits between the engine's GUI dispatch and the
// managed controls (the begin and end of every pass, control ids, the hot
// and keyboard control, the default skin), with the per-control state store,
// the display-target attribute and the exception that abandons a pass.

#include <cstdint>
#include <functional>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/IMGUI/Event.h"

namespace VezozEngine
{
    class GUISkin;

    // Thrown by GUI code to abandon the rest of a pass.
    class ExitGUIException final : public mrt::Exception
    {
        MRT_EXCEPTION_BODY(ExitGUIException, mrt::Exception)
        ExitGUIException() = default;
    };

    class GUIControlStateStore final : public mrt::Object
    {
        MRT_CLASS(GUIControlStateStore, mrt::Object)
    public:
        static mrt::Ref<mrt::Object> GetStateObject(mrt::Ref<mrt::Type> type, int32_t controlID);
        static void Bind(mrt::ClassBuilder<GUIControlStateStore>& c);
    };

    class GUITargetAttribute final : public mrt::Attribute
    {
        MRT_CLASS(GUITargetAttribute, mrt::Attribute)
    public:
        GUITargetAttribute() = default;
        explicit GUITargetAttribute(int32_t mask) : displayMask(mask) {}
        int32_t displayMask = -1;

        static int32_t GetGUITargetAttrValue(mrt::Ref<mrt::Object> klass, mrt::Ref<mrt::String> methodName);
        static void Bind(mrt::ClassBuilder<GUITargetAttribute>& c);
    };

    class GUIUtility final : public mrt::Object
    {
        MRT_CLASS(GUIUtility, mrt::Object)
    public:
        static float get_pixelsPerPoint();
        static int32_t get_guiDepth();
        static void set_mouseUsed(bool value);
        static void set_textFieldInput(bool value);
        static mrt::Ref<mrt::String> get_systemCopyBuffer();
        static void set_systemCopyBuffer(mrt::Ref<mrt::String> value);
        static int32_t get_hotControl();
        static void set_hotControl(int32_t value);
        static int32_t get_keyboardControl();
        static void set_keyboardControl(int32_t value);

        static int32_t GetControlID(FocusType focus);
        static int32_t GetControlID(int32_t hint, FocusType focus);
        static int32_t GetControlID(FocusType focus, Rect position);
        static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
        static mrt::Ref<mrt::Object> GetStateObject(mrt::Ref<mrt::Type> type, int32_t controlID);
        static mrt::Ref<GUISkin> GetDefaultSkin();
        static void EnsureInGUIPass();
        static void set_guiIsExiting(bool value) { s_GUIIsExiting = value; }
        static bool get_guiIsExiting() { return s_GUIIsExiting; }
        static void ExitGUI();

        static void TakeCapture();
        static void RemoveCapture();
        static void MarkGUIChanged();
        static bool ProcessEvent(int32_t instanceID, int64_t nativeEventPtr);
        static bool EndContainerGUIFromException(mrt::Ref<mrt::Exception> exception);
        static bool HasFocusableControls() { return s_HasCurrentWindowKeyFocus ? s_HasCurrentWindowKeyFocus() : false; }

        // Engine callbacks around every OnGUI.
        static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
        static void EndGUI(int32_t layoutType);
        static bool EndGUIFromException(mrt::Ref<mrt::Exception> exception);
        // Whether the exception, unwrapped from invocation wrappers, exits the GUI.
        static bool ShouldRethrowException(const mrt::Ref<mrt::Exception>& exception);

        // Hooks a host may install; this program installs none.
        static std::function<void()> s_TakeCapture;
        static std::function<void()> s_RemoveCapture;
        static std::function<bool(int32_t, int64_t)> s_ProcessEvent;
        static std::function<bool(mrt::Ref<mrt::Exception>)> s_EndContainerGUIFromException;
        static std::function<bool()> s_HasCurrentWindowKeyFocus;

        static int32_t s_SkinMode;
        static int32_t s_OriginalID;

        static void Bind(mrt::ClassBuilder<GUIUtility>& c);

    private:
        static bool s_GUIIsExiting;
    };
}
