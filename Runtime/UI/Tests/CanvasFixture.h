/*
 * Swaps the process-wide screen manager, graphics device and canvas manager hooks for test
 * versions during one test, and gives the tests a shared list of strings to compare against. SetUp
 * saves the previous globals, and TearDown puts them back after destroying the tracked objects, so
 * destruction still runs against the replacements. The hooks are plain functions without a user
 * argument, so the log, the display count and the two callbacks live outside the fixture and SetUp
 * resets them for each test. An object created without Make must be passed to Track, or TearDown
 * will not destroy it.
 */
#pragma once

// The canvas tests' world: a 640 x 480 screen, a recording device, the
// canvas manager's emission, drawing and will-render calls replaced by a
// log, and game objects made with rect transforms and torn down after each
// test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace CanvasTest
{
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

// What the replaced manager calls did, in order.
inline std::vector<std::string>& Log()
{
    // Local to an inline function, so all translation units that include this header share one
    // vector.
    static std::vector<std::string> s_Log;
    return s_Log;
}

inline const char* NameOf(const Object* object)
{
    // The cast below is unchecked, so a non-null argument must be a component. One without a game
    // object gives "?".
    if (object == nullptr)
        return "none";
    const Vezoz::Component* component = static_cast<const Vezoz::Component*>(object);
    return component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName() : "?";
}

inline int32_t s_DisplayCount = 1;
// Runs inside the will-render call.
inline void (*s_OnWillRender)() = nullptr;

inline void RecordEmit(UI::Canvas& canvas, Camera* camera, uint16_t& counter, bool force)
{
    // The counter belongs to the caller, so the logged numbers show how far one counter is shared:
    // 1, 2, 3 within a run, and 1 again where the caller starts a new one.
    ++counter;
    Log().push_back(std::string("emit ") + NameOf(&canvas) + " " + NameOf(reinterpret_cast<Object*>(camera)) + " " +
                    std::to_string(counter) + (force ? " forced" : ""));
}
// Runs inside each immediate draw.
inline std::function<void()> s_OnDraw;
inline void RecordDraw(UI::Canvas& canvas)
{
    Log().push_back(std::string("draw ") + NameOf(&canvas));
    if (s_OnDraw)
        s_OnDraw();
}
inline void RecordWillRender()
{
    Log().push_back("will-render");
    if (s_OnWillRender != nullptr)
        s_OnWillRender();
}
inline int32_t DisplayCount() { return s_DisplayCount; }
// Display 1 is 100 x 50 and display 2 is 200 x 100, so neither can be mistaken for the 640 x 480
// screen.
inline Vector2f DisplaySize(int32_t display) { return Vector2f(100.0f * display, 50.0f * display); }

// Log entries while one lives.
class LogRecorder
{
public:
    LogRecorder() { RegisterLogCallback(&Capture, this); }
    ~LogRecorder() { UnregisterLogCallback(&Capture, this); }
    // A copy would have an address that was never registered, yet its destructor would still try
    // to unregister it.
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    std::vector<std::string> messages;

private:
    static void Capture(void* userData, const LogEntry& entry, LogType, bool)
    {
        // A null message is stored as an empty string, because a std::string must not be built
        // from a null pointer.
        static_cast<LogRecorder*>(userData)->messages.push_back(entry.message != nullptr ? entry.message : "");
    }
};

class CanvasFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log().clear();
        s_DisplayCount = 1;
        s_OnWillRender = nullptr;
        s_OnDraw = nullptr;
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        m_PreviousDevice = SetGfxDevice(&device);
        // Created only when there is none, and left in place by TearDown, so global shader values
        // can carry over from one test to the next.
        if (GlobalShaderState::Get() == nullptr)
            GlobalShaderState::Create();
        m_PreviousHooks = UI::GetCanvasManagerHooks();
        UI::CanvasManagerHooks hooks;
        hooks.emitCanvasBatches = &RecordEmit;
        hooks.drawCanvasImmediate = &RecordDraw;
        hooks.sendWillRenderCanvases = &RecordWillRender;
        hooks.displayCount = &DisplayCount;
        hooks.displaySize = &DisplaySize;
        UI::SetCanvasManagerHooks(hooks);
    }
    void TearDown() override
    {
        // Newest first, so children made after their parent go before it. Instance IDs are kept
        // instead of pointers, and one that no longer resolves to an object is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = PPtrResolve(*it))
            {
                if (object->Is<GameObject>())
                    DestroyObjectHighLevel(object, true);
                else
                    DestroySingleObject(object);
            }
        UI::SetCanvasManagerHooks(m_PreviousHooks);
        SetGfxDevice(m_PreviousDevice);
        SetScreenManager(m_PreviousScreen);
    }

    // A game object with a rect transform and the named components, under
    // parent when given.
    template<class... Names>
    GameObject* Make(const char* name, GameObject* parent, Names... components)
    {
        // The argument list ends at the null pointer, so each extra argument must be a non-null
        // component class name.
        GameObject* go = CreateGameObjectWithComponents(name, "RectTransform", components..., nullptr);
        m_Objects.push_back(go->GetInstanceID());
        if (parent != nullptr)
            go->QueryTransform()->SetParent(parent->QueryTransform(), Transform::kLocalPositionStays);
        return go;
    }
    UI::Canvas* MakeCanvas(const char* name, int32_t mode, GameObject* parent = nullptr)
    {
        GameObject* go = Make(name, parent, "Canvas");
        UI::Canvas* canvas = go->QueryComponent<UI::Canvas>();
        canvas->SetRenderMode(mode);
        return canvas;
    }
    UI::CanvasRenderer* MakeRenderer(const char* name, GameObject* parent)
    {
        return Make(name, parent, "CanvasRenderer")->QueryComponent<UI::CanvasRenderer>();
    }
    void Track(Object* object) { m_Objects.push_back(object->GetInstanceID()); }

    static UI::RectTransform& Rect(Vezoz::Component& component)
    {
        // Unchecked cast: it holds for objects from Make, which have a RectTransform, but not for
        // one made with a plain Transform.
        return *static_cast<UI::RectTransform*>(component.GetGameObject().QueryTransform());
    }
    static float GlobalFloat(const char* name)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        const ShaderPropertySheet& sheet = GlobalShaderState::Get()->properties;
        const int32_t index = sheet.FindFloatIndex(id);
        // An unset property reads as -1, which differs from the modes the tests expect.
        return index >= 0 ? sheet.GetFloat(index) : -1.0f;
    }
    std::vector<std::string> DeviceCalls(const char* name) const
    {
        std::vector<std::string> out;
        for (const RecordingGfxDevice::Call& call : device.calls)
            if (std::string(call.name) == name)
                out.push_back(call.arguments);
        return out;
    }

    // SetUp installs this object and m_Screen by address, so both must stay alive until TearDown
    // has restored the previous ones.
    RecordingGfxDevice device;

private:
    FixedScreen m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    UI::CanvasManagerHooks m_PreviousHooks;
    std::vector<InstanceID> m_Objects;
};
}
