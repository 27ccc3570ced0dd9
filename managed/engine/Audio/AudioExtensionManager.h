#pragma once

// Script-side extensions of sources and the listener: objects that take the
// properties a spatializer or ambisonic-decoder plug-in keeps in the engine,
// start and stop with their source and are updated every audio frame. The
// manager decides which extension class belongs to the current plug-ins,
// attaches instances lazily and retires those whose source stopped, a slice
// of the playing list per update.
//
// Main thread only: it runs inside the engine's audio update and play
// callbacks.

#include <cstdint>

#include "managed/engine/Audio/AudioModule.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class ExtensionDefinition final : public mrt::Object
    {
        MRT_CLASS(ExtensionDefinition, mrt::Object)
    public:
        ExtensionDefinition() = default;
        ExtensionDefinition(mrt::Ref<mrt::String> assembly, mrt::Ref<mrt::String> ns, mrt::Ref<mrt::String> type)
            : assemblyName(std::move(assembly)), typeNamespace(std::move(ns)), typeName(std::move(type))
        {
        }

        // The type by its assembly-qualified name; only a found type is kept.
        mrt::Ref<mrt::Type> ResolveType();

        mrt::Ref<mrt::String> assemblyName;
        mrt::Ref<mrt::String> typeNamespace;
        mrt::Ref<mrt::String> typeName;
        mrt::Ref<mrt::Type> extensionType;

        static void Bind(mrt::ClassBuilder<ExtensionDefinition>& c);
    };

    class SpatializerDefinition final : public mrt::Object
    {
        MRT_CLASS(SpatializerDefinition, mrt::Object)
    public:
        PropertyName pluginName;
        mrt::Ref<ExtensionDefinition> definition;
        static void Bind(mrt::ClassBuilder<SpatializerDefinition>& c);
    };

    class DecoderDefinition final : public mrt::Object
    {
        MRT_CLASS(DecoderDefinition, mrt::Object)
    public:
        PropertyName pluginName;
        mrt::Ref<ExtensionDefinition> definition;
        static void Bind(mrt::ClassBuilder<DecoderDefinition>& c);
    };

    class SourceExtension : public ScriptableObject
    {
        MRT_CLASS(SourceExtension, ScriptableObject)
    public:
        virtual float ReadProperty(PropertyName name) { (void)name; return 0.0f; }
        virtual void WriteProperty(PropertyName name, float value) { (void)name; (void)value; }
        virtual void StartExtension() {}
        virtual void StopExtension() {}
        virtual void UpdateExtension() {}

        // The engine's destruction message: the extension stops, leaves the
        // update list and its source's field.
        void OnDestroy();

        mrt::WeakRef<AudioSource> ownerSource;
        // Its place in the update list, -1 when not in it.
        int32_t updateIndex = -1;

        mrt::Ref<AudioSource> get_audioSource() const { return ownerSource.Lock(); }

        static void Bind(mrt::ClassBuilder<SourceExtension>& c);
    };

    class ListenerExtension : public ScriptableObject
    {
        MRT_CLASS(ListenerExtension, ScriptableObject)
    public:
        virtual float ReadProperty(PropertyName name) { (void)name; return 0.0f; }
        virtual void WriteProperty(PropertyName name, float value) { (void)name; (void)value; }
        virtual void UpdateExtension() {}

        mrt::WeakRef<AudioListener> ownerListener;

        mrt::Ref<AudioListener> get_audioListener() const { return ownerListener.Lock(); }

        static void Bind(mrt::ClassBuilder<ListenerExtension>& c);
    };

    class AudioExtensionManager final : public mrt::Object
    {
        MRT_CLASS(AudioExtensionManager, mrt::Object)
    public:
        AudioExtensionManager() = delete;

        static mrt::Ref<SourceExtension> AttachSpatializerFor(const mrt::Ref<AudioSource>& source);
        static mrt::Ref<SourceExtension> AttachDecoderFor(const mrt::Ref<AudioSource>& source);
        static mrt::Ref<ListenerExtension> AttachSpatializerFor(const mrt::Ref<AudioListener>& listener);
        static void PrepareForPlay(const mrt::Ref<SourceExtension>& extension);
        static void AddToUpdateList(const mrt::Ref<SourceExtension>& extension);
        static void RemoveFromUpdateList(const mrt::Ref<SourceExtension>& extension);
        static void RunUpdate();
        static void EnsureBuiltinsRegistered();
        // The engine's active listener, or null.
        static mrt::Ref<VezozEngine::Object> GetAudioListener();

        static inline mrt::Ref<mrt::List<mrt::Ref<SpatializerDefinition>>> listenerDefinitions;
        static inline mrt::Ref<mrt::List<mrt::Ref<SpatializerDefinition>>> sourceSpatializerDefinitions;
        static inline mrt::Ref<mrt::List<mrt::Ref<DecoderDefinition>>> sourceDecoderDefinitions;
        static inline mrt::Ref<mrt::List<mrt::Ref<SourceExtension>>> updateList;
        static inline int32_t nextStopCheck = 0;
        static inline bool builtinsRegistered = false;
        static inline PropertyName sourceExtensionName;
        static inline PropertyName listenerExtensionName;

        // The static state as the class's initialisation leaves it: empty
        // lists, nothing registered, no group names. Registration calls it.
        static void ResetStaticState();

        static void Bind(mrt::ClassBuilder<AudioExtensionManager>& c);
    };

    void RegisterAudioExtensionClasses(mrt::Assembly& audioModule);
}
