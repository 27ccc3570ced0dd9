#pragma once

// Small effect and set-up components: a prefab spawner that stops spawning
// once the application quits, a text that rises and fades on real time, a
// start-up step that turns vSync off and records the screen, and a marker.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/Text/Text.h"

namespace TallowinCommonCore
{
    class PrefabSpawner : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(PrefabSpawner, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kNoPrefabError = "PrefabSpawner: there is no prefab to spawn.";

        mrt::Ref<VezozEngine::GameObject> prefab;

        static void Spawn(const mrt::Ref<VezozEngine::GameObject>& prefab, VezozEngine::Vector3 position);
        // On the spawner's destruction.
        void SpawnHere();
        void MarkQuitting() { s_Quitting = true; }

        static const mrt::Ref<Logger>& GetLogger();
        static void ResetForTests() { s_Quitting = false; }
        static void Bind(mrt::ClassBuilder<PrefabSpawner>& c);

    private:
        static inline bool s_Quitting = false;
    };

    class FloatingText : public CommonBehaviour
    {
        MRT_CLASS(FloatingText, CommonBehaviour)
    public:
        static constexpr const char* kSetTextObsolete =
            "This method is misleading as it changes the color of the text component to white. Use the Text property instead to just "
            "set the text, or use the other SetText method when a color changes is wanted.";

        FloatingText();

        // May be unset.
        mrt::Ref<VezozEngine::UI::Text> label;
        float duration = 2.0f;
        mrt::Ref<VezozEngine::AnimationCurve> alphaOverTime;
        float riseDistance = 50.0f;

        void set_Text(const mrt::Ref<mrt::String>& text);
        // Obsolete (kSetTextObsolete): it also turns the text white.
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetText(const mrt::Ref<mrt::String>& text, VezozEngine::Color colour);

        void Start();
        void Update();

        static void Bind(mrt::ClassBuilder<FloatingText>& c);

    private:
        float m_StartTime = 0.0f;
        VezozEngine::Vector3 m_StartPosition;
    };

    class FrameRateSetup : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(FrameRateSetup, VezozEngine::MonoBehaviour)
    public:
        int32_t normalFrameRate = 30;
        int32_t reducedFrameRate = 15;

        VezozEngine::Rect get_ScreenRect() const { return m_ScreenRect; }
        void set_ScreenRect(VezozEngine::Rect value) { m_ScreenRect = value; }
        bool get_Flag() const { return m_Flag; }
        void set_Flag(bool value) { m_Flag = value; }

        void Awake();
        void Start() {}

        static void Bind(mrt::ClassBuilder<FrameRateSetup>& c);

    private:
        VezozEngine::Rect m_ScreenRect;
        bool m_Flag = false;
    };

    // A type other code looks for.
    class EmptyMarker : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(EmptyMarker, VezozEngine::MonoBehaviour)
    };
}
