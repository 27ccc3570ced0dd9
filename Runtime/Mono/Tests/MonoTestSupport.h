/*
 * Declares two parallel class families. The types at global scope derive from NamedObject or
 * EditorExtension and are native; those in MonoTest derive from mrt::Object and play the managed
 * side. MRT_CLASS states each managed class's parent, and where a static Bind exists it exposes
 * methods or fields to the runtime by name. The script classes differ in parents and method
 * signatures, which gives tests both regular and mismatched cases, while LogCapture lets them
 * inspect what was logged.
 */
#pragma once

// Native test types, the managed engine classes they map to and a small
// game assembly, registered once per test program by a global environment.

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Logging/LogSystem.h"

// Has a managed counterpart of the same name in MonoTest, so its wrapper is of exactly that class.
class WrapperTestAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(WrapperTestAsset, NamedObject)
public:
    explicit WrapperTestAsset(MemLabelId label) : NamedObject(label) {}
};

// No managed class of its own.
class WrapperTestDerivedAsset : public WrapperTestAsset
{
    DECLARE_RUNTIME_TYPE(WrapperTestDerivedAsset, WrapperTestAsset)
public:
    explicit WrapperTestDerivedAsset(MemLabelId label) : WrapperTestAsset(label) {}
};

// Its managed peer belongs to its script.
class WrapperTestScriptHost : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(WrapperTestScriptHost, EditorExtension)
public:
    explicit WrapperTestScriptHost(MemLabelId label) : EditorExtension(label) {}
    // True keeps the generic lookup from making a wrapper: ScriptingWrapperForObject gives null
    // for such an object.
    bool HasScriptOwnedManagedPeer() const override { return true; }
};

namespace MonoTest
{
    // The core module's classes as the bridge sees them.
    class EngineObject : public mrt::Object
    {
        MRT_CLASS(EngineObject, mrt::Object)
    public:
        // Holds the native address behind this managed object. It is null until a wrapper is bound
        // and null again once the native object is destroyed, so managed code never follows a
        // stale address.
        void* m_CachedPtr = nullptr;
        static void Bind(mrt::ClassBuilder<EngineObject>& c) { c.Field("m_CachedPtr", &EngineObject::m_CachedPtr); }
    };
    class Component : public EngineObject
    {
        MRT_CLASS(Component, EngineObject)
    };
    class Behaviour : public Component
    {
        MRT_CLASS(Behaviour, Component)
    };
    class MonoBehaviour : public Behaviour
    {
        MRT_CLASS(MonoBehaviour, Behaviour)
    };
    class ScriptableObject : public EngineObject
    {
        MRT_CLASS(ScriptableObject, EngineObject)
    };
    class WrapperTestAsset : public EngineObject
    {
        MRT_CLASS(WrapperTestAsset, EngineObject)
    };
    class TextAsset : public EngineObject
    {
        MRT_CLASS(TextAsset, EngineObject)
    };

    // Records that the manager's load called it.
    class VezozSynchronizationContext final : public mrt::Object
    {
        MRT_CLASS(VezozSynchronizationContext, mrt::Object)
    public:
        // One counter for the whole program, whichever sources include this header. Nothing here
        // resets it, so compare the values before and after a load rather than expecting an
        // absolute number.
        static inline int s_Calls = 0;
        static void InitializeSynchronizationContext() { ++s_Calls; }
        static void Bind(mrt::ClassBuilder<VezozSynchronizationContext>& c)
        {
            c.Method("InitializeSynchronizationContext", &VezozSynchronizationContext::InitializeSynchronizationContext);
        }
    };

    // Game scripts.
    class Player : public MonoBehaviour
    {
        MRT_CLASS(Player, MonoBehaviour)
    public:
        // The bodies do nothing; what counts is which names are bound and with which signatures.
        void Update() {}
        // Returns an enumerator reference, unlike the void Update and OnEnable; null means there
        // is no sequence to step through.
        mrt::Ref<mrt::IEnumerator> Start() { return nullptr; }
        void OnEnable() {}
        static void Bind(mrt::ClassBuilder<Player>& c)
        {
            c.Method("Update", &Player::Update);
            c.Method("Start", &Player::Start);
            c.Method("OnEnable", &Player::OnEnable);
        }
    };
    class FastPlayer final : public Player
    {
        MRT_CLASS(FastPlayer, Player)
    public:
        // Hides Player::Update rather than overriding it, since neither is virtual. Binding it
        // again gives this class its own Update entry, while Start and OnEnable are bound in
        // Player alone.
        void Update() {}
        static void Bind(mrt::ClassBuilder<FastPlayer>& c) { c.Method("Update", &FastPlayer::Update); }
    };
    class BadScript final : public MonoBehaviour
    {
        MRT_CLASS(BadScript, MonoBehaviour)
    public:
        // An enumerator return type where Player::Update has void, and below it a LateUpdate with
        // a parameter: known names with deviating signatures.
        mrt::Ref<mrt::IEnumerator> Update() { return nullptr; }
        void LateUpdate(int32_t) {}
        void Awake() {}
        static void Awake2() {}
        static void Bind(mrt::ClassBuilder<BadScript>& c)
        {
            c.Method("Update", &BadScript::Update);
            c.Method("LateUpdate", &BadScript::LateUpdate);
            // The runtime sees a static method under the name Awake. C++ cannot overload a static
            // and a non-static method with equal parameters, hence the separate name Awake2.
            c.Method("Awake", &BadScript::Awake2);
        }
    };
    class AudioScript final : public MonoBehaviour
    {
        MRT_CLASS(AudioScript, MonoBehaviour)
    public:
        void OnAudioFilterRead(mrt::Ref<mrt::Array<float>>, int32_t) {}
        void OnStateEnter(mrt::Ref<mrt::Object>) {}
        static void Bind(mrt::ClassBuilder<AudioScript>& c)
        {
            c.Method("OnAudioFilterRead", &AudioScript::OnAudioFilterRead);
            c.Method("OnStateEnter", &AudioScript::OnStateEnter);
        }
    };
    class BadAudio final : public MonoBehaviour
    {
        MRT_CLASS(BadAudio, MonoBehaviour)
    public:
        // Same name as in AudioScript, but with a lone int32_t instead of the float array and
        // int32_t, so a check by name alone would not tell them apart.
        void OnAudioFilterRead(int32_t) {}
        void OnRenderImage(int32_t, int32_t) {}
        static void Bind(mrt::ClassBuilder<BadAudio>& c)
        {
            c.Method("OnAudioFilterRead", &BadAudio::OnAudioFilterRead);
            c.Method("OnRenderImage", &BadAudio::OnRenderImage);
        }
    };
    // A script class by way of ScriptableObject, with neither Component nor MonoBehaviour among
    // its parents.
    class Settings final : public ScriptableObject
    {
        MRT_CLASS(Settings, ScriptableObject)
    };
    // Derives straight from mrt::Object, so no step up its parents reaches EngineObject and
    // NativeTypeForScriptingClass gives null for it.
    class NotAScript final : public mrt::Object
    {
        MRT_CLASS(NotAScript, mrt::Object)
    };
    class Outer final : public mrt::Object
    {
        MRT_CLASS(Outer, mrt::Object)
    };
    class Middle final : public mrt::Object
    {
        MRT_CLASS(Middle, mrt::Object)
    };
    // A MonoBehaviour although the classes that enclose it by registered name, Outer and Middle,
    // are plain objects: the script kind follows the parent class, not the nesting.
    class Inner final : public MonoBehaviour
    {
        MRT_CLASS(Inner, MonoBehaviour)
    };

    struct CapturedLog
    {
        std::string message;
        uint32_t mode;
        int32_t instanceID;
    };
    // Entries gather in order of arrival for as long as the object lives. The log system holds its
    // address, so use it as a local that stays in place and is neither copied nor moved.
    class LogCapture
    {
    public:
        LogCapture();
        ~LogCapture();
        bool Contains(const std::string& fragment) const;
        std::vector<CapturedLog> entries;
    };
}
