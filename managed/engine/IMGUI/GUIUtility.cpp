/*
 * Frames each GUI pass and keeps the state shared during it. BeginGUI stores the skin mode and
 * instance id and resets the skin and the changed flag; EndGUI runs the layout and cleans up, or
 * EndGUIFromException closes the pass after a throw. ExitGUI leaves a pass early by throwing an
 * exception that ShouldRethrowException recognises even inside wrappers. State objects for
 * controls are kept by control id across passes, and the other calls go to the engine or to hooks
 * that may be unset.
 */
#include "managed/engine/IMGUI/GUIUtility.h"

#include <functional>
#include <unordered_map>

#include "Platform/ManagedRuntime/TargetInvocationException.h"

#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUISkin.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUIUtility.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // GUIControlStateStore -----------------------------------------------------

    mrt::Ref<mrt::Object> GUIControlStateStore::GetStateObject(mrt::Ref<mrt::Type> type, int32_t controlID)
    {
        // The map is made on first use and never deleted. It holds strong references, so a state
        // object lives until its id is asked for with another type.
        static auto* s_StateByControlID = new std::unordered_map<int32_t, mrt::Ref<mrt::Object>>();
        mrt::ClassInfo* klass = mrt::ClassInfo::FromTypeObject(type);
        if (klass == nullptr)
            mrt::Throw<mrt::ArgumentNullException>("t");
        auto found = s_StateByControlID->find(controlID);
        // One id holds one object, and the class must match exactly; a derived class does not
        // count. If id 12 is asked for as type A and then as type B, the B object replaces the A
        // object, and asking for A again gives a fresh one.
        if (found != s_StateByControlID->end() && found->second && found->second->GetClass() == klass)
            return found->second;
        // The instance is created before the map is touched, so if creation throws, the old entry
        // is still in place.
        mrt::Ref<mrt::Object> instance = klass->CreateInstance();
        (*s_StateByControlID)[controlID] = instance;
        return instance;
    }

    void GUIControlStateStore::Bind(mrt::ClassBuilder<GUIControlStateStore>& c)
    {
        c.Method("GetStateObject", &GUIControlStateStore::GetStateObject);
    }

    // GUITargetAttribute -------------------------------------------------------

    int32_t GUITargetAttribute::GetGUITargetAttrValue(mrt::Ref<mrt::Object> klass, mrt::Ref<mrt::String> methodName)
    {
        mrt::ClassInfo* c = mrt::ClassInfo::FromTypeObject(mrt::As<mrt::Type>(klass));
        // -1 is the answer for a missing class or name, for a method that is not found and for a
        // method without the attribute, so callers cannot tell these cases apart.
        if (c == nullptr || !methodName)
            return -1;
        const std::string name = methodName->ToUtf8();
        const mrt::MethodInfo* method = nullptr;
        // Walks from the class up through its parents and stops at the first instance method with
        // this name, so an override hides the one it overrides. Parameters are not compared: among
        // overloads in one class, the first listed wins.
        for (const mrt::ClassInfo* k = c; k != nullptr && method == nullptr; k = k->Parent())
            for (const mrt::MethodInfo* m : k->Methods())
                if (m->Name() == name && !m->IsStatic())
                {
                    method = m;
                    break;
                }
        if (method == nullptr)
            return -1;
        const mrt::ClassInfo* attributeClass = mrt::TypeOf<GUITargetAttribute>::Get();
        // Only the attribute's exact class matches, and the first match gives the mask.
        for (const mrt::Ref<mrt::Object>& attribute : method->Attributes())
            if (attribute && attribute->GetClass() == attributeClass)
                return static_cast<GUITargetAttribute*>(attribute.Get())->displayMask;
        return -1;
    }

    void GUITargetAttribute::Bind(mrt::ClassBuilder<GUITargetAttribute>& c)
    {
        c.Field("displayMask", &GUITargetAttribute::displayMask);
        c.Method("GetGUITargetAttrValue", &GUITargetAttribute::GetGUITargetAttrValue);
    }

    // GUIUtility ---------------------------------------------------------------

    std::function<void()> GUIUtility::s_TakeCapture;
    // The hooks start out empty. The forwarders below test them before the call, because calling
    // an empty std::function throws std::bad_function_call.
    std::function<void()> GUIUtility::s_RemoveCapture;
    std::function<bool(int32_t, int64_t)> GUIUtility::s_ProcessEvent;
    std::function<bool(mrt::Ref<mrt::Exception>)> GUIUtility::s_EndContainerGUIFromException;
    std::function<bool()> GUIUtility::s_HasCurrentWindowKeyFocus;
    // Set by BeginGUI and read by GetDefaultSkin; 0 until the first pass begins.
    int32_t GUIUtility::s_SkinMode = 0;
    // The instance id of the pass that began last, kept so that EndGUI can select that instance's
    // layout cache.
    int32_t GUIUtility::s_OriginalID = 0;
    // Raised by ExitGUI and lowered by the next BeginGUI. EndGUI leaves it alone, so it stays true
    // between the two.
    bool GUIUtility::s_GUIIsExiting = false;

    float GUIUtility::get_pixelsPerPoint() { return icall::GUIUtility::get_pixelsPerPoint(); }
    int32_t GUIUtility::get_guiDepth() { return icall::GUIUtility::get_guiDepth(); }
    void GUIUtility::set_mouseUsed(bool value) { icall::GUIUtility::set_mouseUsed(value); }
    void GUIUtility::set_textFieldInput(bool value) { icall::GUIUtility::set_textFieldInput(value); }
    mrt::Ref<mrt::String> GUIUtility::get_systemCopyBuffer() { return icall::GUIUtility::get_systemCopyBuffer(); }
    void GUIUtility::set_systemCopyBuffer(mrt::Ref<mrt::String> value) { icall::GUIUtility::set_systemCopyBuffer(value.Get()); }
    int32_t GUIUtility::get_hotControl() { return icall::GUIUtility::Internal_GetHotControl(); }
    void GUIUtility::set_hotControl(int32_t value) { icall::GUIUtility::Internal_SetHotControl(value); }
    int32_t GUIUtility::get_keyboardControl() { return icall::GUIUtility::Internal_GetKeyboardControl(); }
    void GUIUtility::set_keyboardControl(int32_t value) { icall::GUIUtility::Internal_SetKeyboardControl(value); }

    // The shorter overloads fill in a hint of 0 and a zero rectangle, and all of them reach the
    // engine through the last one.
    int32_t GUIUtility::GetControlID(FocusType focus) { return GetControlID(0, focus, Rect::get_zero()); }
    int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus) { return GetControlID(hint, focus, Rect::get_zero()); }
    int32_t GUIUtility::GetControlID(FocusType focus, Rect position) { return GetControlID(0, focus, position); }
    int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
    {
        return icall::GUIUtility::GetControlID_Injected(hint, (int32_t)focus, &position);
    }

    mrt::Ref<mrt::Object> GUIUtility::GetStateObject(mrt::Ref<mrt::Type> type, int32_t controlID)
    {
        return GUIControlStateStore::GetStateObject(std::move(type), controlID);
    }

    mrt::Ref<GUISkin> GUIUtility::GetDefaultSkin()
    {
        mrt::Ref<mrt::Object> skin = icall::GUIUtility::Internal_GetDefaultSkin(s_SkinMode);
        // The exact class is checked before the static_cast, which itself checks nothing. Any
        // other object, or none, gives null, so callers must be ready for that.
        if (skin && skin->GetClass() == mrt::TypeOf<GUISkin>::Get())
            return mrt::Ref<GUISkin>(static_cast<GUISkin*>(skin.Get()));
        return nullptr;
    }

    void GUIUtility::EnsureInGUIPass()
    {
        // The depth is above 0 only inside a GUI pass, so a call from elsewhere throws here.
        if (get_guiDepth() <= 0)
            mrt::Throw<mrt::ArgumentException>("You can only call GUI functions from inside OnGUI.");
    }

    void GUIUtility::ExitGUI()
    {
        // Never returns to the caller. The flag has to be set first, since nothing after the throw
        // runs.
        s_GUIIsExiting = true;
        mrt::Throw<ExitGUIException>();
    }

    void GUIUtility::TakeCapture()
    {
        if (s_TakeCapture)
            s_TakeCapture();
    }
    void GUIUtility::RemoveCapture()
    {
        if (s_RemoveCapture)
            s_RemoveCapture();
    }
    // Does nothing, but is registered in Bind so that a call by name finds it.
    void GUIUtility::MarkGUIChanged() {}
    bool GUIUtility::ProcessEvent(int32_t instanceID, int64_t nativeEventPtr)
    {
        return s_ProcessEvent ? s_ProcessEvent(instanceID, nativeEventPtr) : false;
    }
    bool GUIUtility::EndContainerGUIFromException(mrt::Ref<mrt::Exception> exception)
    {
        return s_EndContainerGUIFromException ? s_EndContainerGUIFromException(std::move(exception)) : false;
    }

    void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
    {
        // The mode is stored before the skin is reset, so a default skin looked up from here on is
        // the one for the new mode.
        s_SkinMode = skinMode;
        s_OriginalID = instanceID;
        GUI::set_skin(nullptr);
        s_GUIIsExiting = false;
        GUI::set_changed(false);
        if (useGUILayout != 0)
            GUILayoutUtility::Begin(instanceID);
    }

    void GUIUtility::EndGUI(int32_t layoutType)
    {
        // Internal_ExitGUI has to run whether or not the work in this block throws. The normal
        // call stands after the try block, so if that call itself throws, the handler does not run
        // it a second time.
        try
        {
            mrt::Ref<Event> current = Event::get_current();
            // Layout is computed only in the Layout event. Type 1 and type 2 choose the two ways
            // of doing it; 0 and other values do none.
            if (layoutType != 0 && current && current->get_type() == EventType::Layout)
            {
                if (layoutType == 1)
                    GUILayoutUtility::Layout();
                else if (layoutType == 2)
                    GUILayoutUtility::LayoutScreenFill();
            }
            // Comes after the layout and runs for other events too, with the id that BeginGUI
            // stored.
            GUILayoutUtility::SelectCache(s_OriginalID, false);
            GUIContent::ClearTemporaries();
        }
        catch (...)
        {
            icall::GUIUtility::Internal_ExitGUI();
            throw;
        }
        icall::GUIUtility::Internal_ExitGUI();
    }

    bool GUIUtility::ShouldRethrowException(const mrt::Ref<mrt::Exception>& exception)
    {
        mrt::Ref<mrt::Exception> e = exception;
        // Peels off nested invocation wrappers. Two wrappers around an ExitGUIException give true;
        // a wrapper with nothing inside ends the loop and gives false, and so does a null
        // exception.
        while (e && e->GetClass() == mrt::TypeOf<mrt::TargetInvocationException>::Get() && e->GetInnerException())
            e = e->GetInnerException();
        return e && e->GetClass() == mrt::TypeOf<ExitGUIException>::Get();
    }

    bool GUIUtility::EndGUIFromException(mrt::Ref<mrt::Exception> exception)
    {
        // Closes the engine's side of the pass first, whatever the exception is. No layout is done
        // here. A true result tells the caller that the exception is the exit signal and has to be
        // thrown on.
        icall::GUIUtility::Internal_ExitGUI();
        return ShouldRethrowException(exception);
    }

    void GUIUtility::Bind(mrt::ClassBuilder<GUIUtility>& c)
    {
        c.Method("BeginGUI", &GUIUtility::BeginGUI);
        c.Method("EndGUI", &GUIUtility::EndGUI);
        c.Method("EndGUIFromException", &GUIUtility::EndGUIFromException);
        c.Method("EndContainerGUIFromException", &GUIUtility::EndContainerGUIFromException);
        c.Method("ProcessEvent", &GUIUtility::ProcessEvent);
        c.Method("MarkGUIChanged", &GUIUtility::MarkGUIChanged);
        c.Method("TakeCapture", &GUIUtility::TakeCapture);
        c.Method("RemoveCapture", &GUIUtility::RemoveCapture);
        // GetControlID has four overloads, so the cast is needed to pick the full one; its bare
        // address would be ambiguous.
        c.Method("GetControlID", static_cast<int32_t (*)(int32_t, FocusType, Rect)>(&GUIUtility::GetControlID));
        c.Method("get_hotControl", &GUIUtility::get_hotControl);
        c.Method("get_keyboardControl", &GUIUtility::get_keyboardControl);
        c.Method("GetDefaultSkin", &GUIUtility::GetDefaultSkin);
    }
}
