#pragma once

// Small components and classes of the framework that each do one job.

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    typedef mrt::List<mrt::DateTime> DateTimeStack;

    // A stack of start times (the last pushed on top).
    class TimerStack final : public mrt::Object
    {
        MRT_CLASS(TimerStack, mrt::Object)
    public:
        // Pushes the local time.
        static void Begin();
        // Drops the newest start; on an empty stack writes an error and
        // changes nothing.
        static void End();
        static mrt::Ref<DateTimeStack> get_starts();
        static void set_starts(const mrt::Ref<DateTimeStack>& value);
    };

    // A component that keeps its serialized fields as JSON text in a file
    // beside the application's data folder.
    class JsonSettingsFile : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(JsonSettingsFile, VezozEngine::MonoBehaviour)
    public:
        virtual mrt::Ref<mrt::String> get_FileName() = 0;
        // The parent folder of the data folder, with forward slashes, and the file name.
        mrt::Ref<mrt::String> get_FilePath();
        void Save();
        // Saves the current values first when there is no file, then reads the file.
        void Load();
    };

    // Destroys its game object some seconds after it starts, unless the
    // application is quitting by then.
    class DelayedSelfDestroy final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(DelayedSelfDestroy, VezozEngine::MonoBehaviour)
    public:
        static constexpr std::u16string_view kDestroyMethod = u"DestroySelf";

        float delay = 1.0f;
        static inline bool quitting = false;

        void Start();
        void DestroySelf();
        void OnApplicationQuit();
        static void Bind(mrt::ClassBuilder<DelayedSelfDestroy>& c);
    };

    // Its game object survives scene loads.
    class KeepAcrossScenes final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(KeepAcrossScenes, VezozEngine::MonoBehaviour)
    public:
        void Awake();
        static void Bind(mrt::ClassBuilder<KeepAcrossScenes>& c);
    };

    // Reports at wake-up that a sound cannot play, where a scene still holds
    // an object that would play one.
    class ErrorOnAwake final : public CommonBehaviour
    {
        MRT_CLASS(ErrorOnAwake, CommonBehaviour)
    public:
        static constexpr std::u16string_view kText = u"No sound is played: there is no audio controller.";

        bool reportError = true;

        void Awake();
        static mrt::Ref<Logger> GetLogger();
        static void Bind(mrt::ClassBuilder<ErrorOnAwake>& c);
    };

    // A value pair.
    class TextPair final : public mrt::Object
    {
        MRT_CLASS(TextPair, mrt::Object)
    public:
        TextPair(mrt::Ref<mrt::Object> first, mrt::Ref<mrt::Object> second) : first(std::move(first)), second(std::move(second)) {}
        mrt::Ref<mrt::Object> first;
        mrt::Ref<mrt::Object> second;
    };

    // Two values and the text of a number.
    class LabelledValue final : public mrt::Object
    {
        MRT_CLASS(LabelledValue, mrt::Object)
    public:
        // With grouping, the number is written with thousands separators.
        static constexpr std::u16string_view kGroupedFormat = u"N0";

        static mrt::Ref<LabelledValue> Create(mrt::Ref<mrt::Object> first, mrt::Ref<mrt::Object> second, int32_t number, bool grouped);
        mrt::Ref<mrt::Object> first;
        mrt::Ref<mrt::Object> second;
        mrt::Ref<mrt::String> text;
    };

    void RegisterFrameworkComponentClasses(mrt::Assembly& assembly);
}
