#include "managed/common-framework/Localization/FrameworkComponents.h"

#include "Platform/ManagedRuntime/IO.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"

namespace TallowinCommonCore
{
    namespace
    {
        struct TimerState
        {
            mrt::Ref<Logger> logger;
            mrt::Ref<DateTimeStack> starts;
        };

        TimerState& Timers()
        {
            static TimerState* s_State = [] {
                TimerState* s = new TimerState();
                s->logger = Logger::For<TimerStack>();
                s->starts = mrt::New<DateTimeStack>();
                return s;
            }();
            return *s_State;
        }
    }

    void TimerStack::Begin() { Timers().starts->Add(mrt::DateTime::get_Now()); }

    void TimerStack::End()
    {
        TimerState& s = Timers();
        if (!s.starts || s.starts->Count() == 0)
        {
            s.logger->Error(mrt::Str("A timer was ended that was never begun."));
            return;
        }
        s.starts->RemoveAt(s.starts->Count() - 1);
    }

    mrt::Ref<DateTimeStack> TimerStack::get_starts() { return Timers().starts; }
    void TimerStack::set_starts(const mrt::Ref<DateTimeStack>& value) { Timers().starts = value; }

    mrt::Ref<mrt::String> JsonSettingsFile::get_FilePath()
    {
        mrt::Ref<mrt::String> folder = mrt::IO::Path::GetDirectoryName(VezozEngine::Application::get_dataPath());
        return mrt::String::Concat(folder, mrt::Str("/"))->Replace(u'\\', u'/') + get_FileName();
    }

    void JsonSettingsFile::Save()
    {
        mrt::IO::File::WriteAllText(get_FilePath(), VezozEngine::JsonUtility::ToJson(mrt::RefTo<mrt::Object>(this), true));
    }

    void JsonSettingsFile::Load()
    {
        const mrt::Ref<mrt::String> path = get_FilePath();
        if (!mrt::IO::File::Exists(path))
            Save();
        if (mrt::IO::File::Exists(path))
            VezozEngine::JsonUtility::FromJsonOverwrite(mrt::IO::File::ReadAllText(path), mrt::RefTo<mrt::Object>(this));
    }

    void DelayedSelfDestroy::Start() { Invoke(mrt::String::New(kDestroyMethod), delay); }

    void DelayedSelfDestroy::DestroySelf()
    {
        CancelInvoke();
        if (VezozEngine::Application::get_isPlaying() && !quitting)
            VezozEngine::Object::Destroy(get_gameObject());
    }

    void DelayedSelfDestroy::OnApplicationQuit() { quitting = true; }

    void DelayedSelfDestroy::Bind(mrt::ClassBuilder<DelayedSelfDestroy>& c)
    {
        c.Field("delay", &DelayedSelfDestroy::delay);
        c.Method("Start", &DelayedSelfDestroy::Start);
        c.Method("DestroySelf", &DelayedSelfDestroy::DestroySelf);
        c.Method("OnApplicationQuit", &DelayedSelfDestroy::OnApplicationQuit);
    }

    void KeepAcrossScenes::Awake() { VezozEngine::Object::DontDestroyOnLoad(get_gameObject()); }

    void KeepAcrossScenes::Bind(mrt::ClassBuilder<KeepAcrossScenes>& c) { c.Method("Awake", &KeepAcrossScenes::Awake); }

    mrt::Ref<Logger> ErrorOnAwake::GetLogger()
    {
        static const mrt::Ref<Logger> s_Logger = Logger::For<ErrorOnAwake>();
        return s_Logger;
    }

    void ErrorOnAwake::Awake()
    {
        if (reportError)
            GetLogger()->Error(mrt::String::New(kText));
    }

    void ErrorOnAwake::Bind(mrt::ClassBuilder<ErrorOnAwake>& c)
    {
        c.Field("reportError", &ErrorOnAwake::reportError);
        c.Method("Awake", &ErrorOnAwake::Awake);
    }

    mrt::Ref<LabelledValue> LabelledValue::Create(mrt::Ref<mrt::Object> first, mrt::Ref<mrt::Object> second, int32_t number, bool grouped)
    {
        mrt::Ref<LabelledValue> value = mrt::New<LabelledValue>();
        value->first = std::move(first);
        value->second = std::move(second);
        value->text = grouped ? mrt::ToString(number, kGroupedFormat) : mrt::ToString(number);
        return value;
    }

    void RegisterFrameworkComponentClasses(mrt::Assembly& assembly)
    {
        const char* ns = "TallowinCommonCore";
        assembly.Register<TimerStack>(ns, "TimerStack");
        assembly.Register<JsonSettingsFile>(ns, "JsonSettingsFile").Abstract();
        assembly.Register<DelayedSelfDestroy>(ns, "DelayedSelfDestroy");
        assembly.Register<KeepAcrossScenes>(ns, "KeepAcrossScenes");
        assembly.Register<ErrorOnAwake>(ns, "ErrorOnAwake");
        assembly.Register<TextPair>(ns, "TextPair");
        assembly.Register<LabelledValue>(ns, "LabelledValue");
    }
}
