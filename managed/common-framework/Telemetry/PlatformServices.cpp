#include "managed/common-framework/Telemetry/PlatformServices.h"

#include <limits>
#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/VezozWebRequestWWW/WWW.h"

namespace TallowinCommonCore
{
    namespace
    {
        mrt::Ref<mrt::String> Literal(const char* text) { return mrt::Str(text); }

        const mrt::Ref<Logger>& ReportLog()
        {
            static const mrt::Ref<Logger> s_Log = Logger::For<SystemReport>();
            return s_Log;
        }

        // The member name of a small enumeration's value, else its number.
        std::string EnumText(int32_t value, std::initializer_list<const char*> names)
        {
            if (value >= 0 && (size_t)value < names.size())
                return names.begin()[value];
            return std::to_string(value);
        }

        // A class of that full name in any loaded assembly.
        mrt::ClassInfo* FindServicesClass(std::string_view fullName)
        {
            const size_t dot = fullName.rfind('.');
            const std::string_view ns = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
            const std::string_view name = dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
            for (mrt::Assembly* assembly : mrt::Registry::Get().Assemblies())
                if (mrt::ClassInfo* klass = assembly->FindClass(ns, name))
                    return klass;
            return nullptr;
        }
    }

    mrt::Ref<SessionTracker>& CurrentSessionTracker() { return DefaultPlatformServices::Tracker(); }

    // ------------------------------------------------------------------
    // Default services

    mrt::Ref<EventQueue>& DefaultPlatformServices::Queue()
    {
        static mrt::Ref<EventQueue>* s_Queue = new mrt::Ref<EventQueue>();
        if (!*s_Queue)
            *s_Queue = mrt::New<EventQueue>(Literal(kQueueKey), kBatchSize);
        return *s_Queue;
    }

    mrt::Ref<SessionTracker>& DefaultPlatformServices::Tracker()
    {
        static mrt::Ref<SessionTracker>* s_Tracker = new mrt::Ref<SessionTracker>();
        return *s_Tracker;
    }

    DefaultPlatformServices::DefaultPlatformServices(const mrt::Ref<mrt::String>& appId, const mrt::Ref<mrt::String>& serverAddress)
        : m_AppId(appId), m_ServerAddress(serverAddress ? serverAddress : mrt::String::Empty())
    {
        const mrt::Ref<DefaultPlatformServices> self = mrt::RefTo(this);
        const auto callback = MessageSendCallback::FromCallable([self](mrt::Ref<TelemetryMessage> message) { self->Send(message); });
        Tracker() = SessionManager::StartSession(appId, callback);
        StartUpload();
    }

    void DefaultPlatformServices::set_MaxQueueSize(int32_t value)
    {
        m_MaxQueueSize = value;
        Queue()->SetMaxSize(value);
    }

    void DefaultPlatformServices::Send(const mrt::Ref<TelemetryMessage>& message)
    {
        auto items = mrt::New<TelemetryList>();
        items->Add(message->ToUploadEnvelope());
        Queue()->Append(items);
    }

    void DefaultPlatformServices::Enqueue(const mrt::Ref<mrt::Object>& item)
    {
        auto items = mrt::New<TelemetryList>();
        items->Add(item);
        Queue()->Append(items);
    }

    void DefaultPlatformServices::StartUpload()
    {
        std::string why;
        if (!IsAllowedReportAddress(m_ServerAddress, &why))
        {
            // An empty address is this system's default: telemetry stays
            // queued on the device and nothing is said about it.
            if (!mrt::String::IsNullOrEmpty(m_ServerAddress))
                VezozEngine::Debug::LogError(mrt::Str("Telemetry: no upload to " + mrt::ToUtf8(m_ServerAddress) + ": " + why));
            return;
        }
        if (IsNull(m_Runner))
        {
            const auto runnerObject = VezozEngine::GameObject::New(Literal(kRunnerName));
            VezozEngine::Object::DontDestroyOnLoad(runnerObject);
            m_Runner = runnerObject->AddComponent<CoroutineRunner>();
        }
        m_Runner->StartCoroutine(TelemetryUploader(m_ServerAddress, Queue()));
    }

    void DefaultPlatformServices::SendEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters,
                                            int64_t timestamp)
    {
        auto message = mrt::New<EventMessage>();
        message->PlayerId = Tracker() ? Tracker()->get_PlayerId() : nullptr;
        message->UserName = Tracker() ? Tracker()->get_UserName() : nullptr;
        message->AppId = m_AppId;
        message->EventName = name;
        message->Timestamp = timestamp == std::numeric_limits<int64_t>::min() ? TelemetryUnixNow() : timestamp;
        message->Params = parameters;
        Send(message);
    }

    void DefaultPlatformServices::Identify(const mrt::Ref<mrt::String>& userName, const mrt::Ref<mrt::Object>& data)
    {
        if (Tracker())
            Tracker()->SetUser(userName);
        SetUserData(data);
    }

    void DefaultPlatformServices::Identify(const mrt::Ref<mrt::String>& userName) { Identify(userName, nullptr); }

    void DefaultPlatformServices::SetUserData(const mrt::Ref<mrt::Object>& data)
    {
        auto message = mrt::New<UserMessage>();
        message->PlayerId = Tracker() ? Tracker()->get_PlayerId() : nullptr;
        message->UserName = Tracker() ? Tracker()->get_UserName() : nullptr;
        message->AppId = m_AppId;
        message->Data = data;
        Send(message);
    }

    void DefaultPlatformServices::TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters,
                                             int64_t timestamp)
    {
        SendEvent(name, parameters, timestamp);
    }

    void DefaultPlatformServices::TrackEvent(const mrt::Ref<mrt::String>& name, int64_t timestamp) { SendEvent(name, nullptr, timestamp); }

    void DefaultPlatformServices::TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters)
    {
        SendEvent(name, parameters, TelemetryUnixNow());
    }

    void DefaultPlatformServices::TrackEvent(const mrt::Ref<mrt::String>& name) { SendEvent(name, nullptr, TelemetryUnixNow()); }

    void DefaultPlatformServices::TrackDeviceEvent(const mrt::Ref<mrt::String>& text, int64_t number, const mrt::Ref<mrt::Object>& first,
                                                   const mrt::Ref<mrt::Object>& second)
    {
        auto parameters = TelemetryInfo::DeviceInformation();
        parameters->Set(Literal(kDeviceEventFirstKey), text);
        parameters->Set(Literal("amount"), mrt::BoxValue<int64_t>(number));
        parameters->Set(Literal("detail"), first);
        parameters->Set(Literal("extra"), second);
        SendEvent(Literal(kDeviceEventName), parameters, TelemetryUnixNow());
    }

    void DefaultPlatformServices::Notice(const char* text) { VezozEngine::Debug::Log(Literal(text)); }

    void DefaultPlatformServices::ShowPlatformProfile() { Notice("Telemetry: this platform shows no player profile."); }
    void DefaultPlatformServices::ShowPlatformAchievements() { Notice("Telemetry: this platform has no achievements screen."); }
    void DefaultPlatformServices::ReportPlatformProgress(const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::Object>&)
    {
        Notice("Telemetry: this platform keeps no progress of its own.");
    }
    void DefaultPlatformServices::ShowPlatformLeaderboards() { Notice("Telemetry: this platform has no leaderboards screen."); }
    void DefaultPlatformServices::SignInToPlatform() { Notice("Telemetry: this platform has no account to sign in to."); }
    void DefaultPlatformServices::SignOutOfPlatform() { Notice("Telemetry: this platform has no account to sign in to."); }
    void DefaultPlatformServices::RequestPlatformReview() { Notice("Telemetry: this platform asks for no reviews."); }
    void DefaultPlatformServices::OpenPlatformStore() { Notice("Telemetry: this platform has no store page."); }

    // ------------------------------------------------------------------
    // The facade

    PlatformServices::PlatformServices(const mrt::Ref<mrt::String>& appId) : PlatformServices(appId, nullptr) {}

    PlatformServices::PlatformServices(const mrt::Ref<mrt::String>& appId, const mrt::Ref<mrt::String>& serverAddress)
        : m_Implementation(ChooseImplementation(VezozEngine::Application::get_platform(), appId, serverAddress))
    {
    }

    mrt::Ref<IPlatformServices> PlatformServices::ChooseImplementation(int32_t platform, const mrt::Ref<mrt::String>& appId,
                                                                       const mrt::Ref<mrt::String>& serverAddress)
    {
        const char* typeName = platform == 11 ? kAndroidServicesType : platform == 8 ? kIosServicesType : nullptr;
        const char* platformName = platform == 11 ? "Android" : "iOS";
        if (typeName == nullptr)
            VezozEngine::Debug::Log(Literal("PlatformServices: this platform has no services of its own; the default telemetry is used."));
        else
        {
            try
            {
                mrt::ClassInfo* klass = FindServicesClass(typeName);
                mrt::MethodInfo* constructor = klass != nullptr ? klass->FindMethod(".ctor", 2) : nullptr;
                if (klass != nullptr && constructor != nullptr && klass->CanCreateInstance())
                {
                    mrt::Ref<mrt::Object> instance = klass->CreateInstance();
                    mrt::Ref<mrt::String> first = appId, second = serverAddress;
                    void* arguments[2] = {&first, &second};
                    mrt::Ref<mrt::Exception> thrown;
                    constructor->Invoke(instance.Get(), arguments, &thrown);
                    if (!thrown)
                        if (const auto services = mrt::As<IPlatformServices>(instance))
                        {
                            VezozEngine::Debug::Log(mrt::Str(std::string("PlatformServices: the ") + platformName + " services are used."));
                            return services;
                        }
                }
            }
            catch (const mrt::Exception::Throwable&)
            {
            }
            VezozEngine::Debug::Log(
                mrt::Str(std::string("PlatformServices: the ") + platformName + " services could not be made; the default telemetry is used."));
        }
        return mrt::New<DefaultPlatformServices>(appId, serverAddress);
    }

    IPlatformServices& PlatformServices::Impl()
    {
        if (!m_Implementation)
            mrt::ThrowNullReference();
        return *m_Implementation;
    }

    // ------------------------------------------------------------------
    // The front and the broadcaster

    void PlatformTelemetry::Initialize(const mrt::Ref<mrt::String>& appId) { m_Services = mrt::New<PlatformServices>(appId); }

    PlatformServices& PlatformTelemetry::Services()
    {
        if (!m_Services)
            mrt::ThrowNullReference();
        return *m_Services;
    }

    void PlatformTelemetry::Identify(const mrt::Ref<mrt::String>& userName, const mrt::Ref<mrt::Object>& data)
    {
        Services().Identify(userName, data);
    }

    void PlatformTelemetry::TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters)
    {
        Services().TrackEvent(name, parameters);
    }

    void PlatformTelemetry::TrackValue(const mrt::Ref<TelemetryValue>& value)
    {
        if (!value)
            mrt::ThrowNullReference();
        auto parameters = mrt::New<TelemetryParameters>();
        parameters->Set(Literal(DefaultPlatformServices::kDeviceEventFirstKey), mrt::BoxValue<double>(value->get_Value()));
        parameters->Set(Literal(kContextKey), value->get_Context());
        parameters->Set(Literal(kNameKey), value->get_Name());
        TrackEvent(Literal(kValueEventName), parameters);
    }

    template<class Call>
    void ListenerBroadcaster::ForEachListener(Call call)
    {
        for (int32_t i = 0; i < m_Listeners->Count(); ++i)
        {
            const mrt::Ref<ITelemetryListener> listener = (*m_Listeners)[i];
            if (!listener)
                mrt::ThrowNullReference();
            call(*listener);
        }
    }

    void ListenerBroadcaster::ForwardFirst(const mrt::Ref<mrt::Object>& a, const mrt::Ref<mrt::Object>& b)
    {
        ForEachListener([&](ITelemetryListener& listener) { listener.OnFirst(a, b); });
    }

    void ListenerBroadcaster::ForwardSecond(const mrt::Ref<mrt::Object>& a, const mrt::Ref<mrt::Object>& b)
    {
        ForEachListener([&](ITelemetryListener& listener) { listener.OnSecond(a, b); });
    }

    void ListenerBroadcaster::ForwardThird(const mrt::Ref<mrt::Object>& a)
    {
        ForEachListener([&](ITelemetryListener& listener) { listener.OnThird(a); });
    }

    // ------------------------------------------------------------------
    // The system report

    mrt::Ref<mrt::String> SystemReport::SystemListing()
    {
        using VezozEngine::SystemInfo;
        std::string text = "System report\n\n";
        const auto line = [&text](const char* label, const std::string& value) { text += std::string(label) + value + "\n"; };
        const auto number = [](int64_t v) { return std::to_string(v); };
        const auto truth = [](bool v) { return std::string(v ? "True" : "False"); };
        const auto words = [](const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : std::string(); };
        line("Device model: ", words(SystemInfo::get_deviceModel()));
        line("Device name: ", words(SystemInfo::get_deviceName()));
        line("Device type: ", EnumText(SystemInfo::get_deviceType(), {"Unknown", "Handheld", "Console", "Desktop"}));
        line("Device id: ", words(SystemInfo::get_deviceUniqueIdentifier()));
        line("Graphics device id: ", number(SystemInfo::get_graphicsDeviceID()));
        line("Graphics device: ", words(SystemInfo::get_graphicsDeviceName()));
        line("Graphics vendor: ", words(SystemInfo::get_graphicsDeviceVendor()));
        line("Graphics vendor id: ", number(SystemInfo::get_graphicsDeviceVendorID()));
        line("Graphics version: ", words(SystemInfo::get_graphicsDeviceVersion()));
        line("Graphics memory (MB): ", number(SystemInfo::get_graphicsMemorySize()));
        line("Graphics capability value: ", number(SystemInfo::get_legacyCapabilityValue()));
        line("Shader level: ", number(SystemInfo::get_graphicsShaderLevel()));
        line("Largest texture: ", number(SystemInfo::get_maxTextureSize()));
        line("Non-power-of-two textures: ", EnumText(SystemInfo::get_npotSupport(), {"None", "Restricted", "Full"}));
        line("Operating system: ", words(SystemInfo::get_operatingSystem()));
        line("Processors: ", number(SystemInfo::get_processorCount()));
        line("Processor type: ", words(SystemInfo::get_processorType()));
        line("Render targets: ", number(SystemInfo::get_supportedRenderTargetCount()));
        line("3D textures: ", truth(SystemInfo::get_supports3DTextures()));
        line("Accelerometer: ", truth(SystemInfo::get_supportsAccelerometer()));
        line("Compute shaders: ", truth(SystemInfo::get_supportsComputeShaders()));
        line("Gyroscope: ", truth(SystemInfo::get_isGyroAvailable()));
        line("Image effects: ", truth(SystemInfo::get_supportsImageEffects()));
        line("Instancing: ", truth(SystemInfo::get_supportsInstancing()));
        line("Location service: ", truth(SystemInfo::get_supportsLocationService()));
        line("Graphics capability A: ", truth(SystemInfo::get_legacyCapabilityFlagA()));
        line("Render to cube maps: ", truth(SystemInfo::get_supportsRenderToCubemap()));
        line("Shadows: ", truth(SystemInfo::get_supportsShadows()));
        line("Graphics capability count: ", number(SystemInfo::get_legacyCapabilityCount()));
        line("Graphics capability B: ", truth(SystemInfo::get_legacyCapabilityFlagB()));
        line("Vibration: ", truth(SystemInfo::get_supportsVibration()));
        line("Memory (MB): ", number(SystemInfo::get_physicalMemoryMB()));
        return mrt::Str(text);
    }

    void SystemReport::SendSystemInfo() { Send(SystemListing(), nullptr); }

    void SystemReport::Send(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Exception>& exception)
    {
        if (mrt::String::IsNullOrEmpty(serverAddress))
        {
            ReportLog()->ErrorMessage(LogCategory::Notice, Literal("SystemReport: no server address is set; the report is not sent."));
            return;
        }
        if (mrt::String::IsNullOrEmpty(projectName))
        {
            ReportLog()->ErrorMessage(LogCategory::Notice, Literal("SystemReport: no project name is set; the report is not sent."));
            return;
        }
        std::string why;
        if (!IsAllowedReportAddress(serverAddress, &why))
        {
            ReportLog()->ErrorMessage(LogCategory::Notice, mrt::Str("SystemReport: the report is not sent: " + why));
            return;
        }
        StartCoroutine(SendRoutine(text, exception));
    }

    mrt::Ref<mrt::String> SystemReport::ReportAddress(const mrt::Ref<mrt::String>& deviceText) const
    {
        const mrt::Ref<mrt::Encoding> utf8 = mrt::Encoding::UTF8();
        return mrt::Str(mrt::ToUtf8(serverAddress) + "?project=" + mrt::ToUtf8(VezozEngine::WWW::EscapeURL(projectName, utf8)) +
                        "&device=" + mrt::ToUtf8(VezozEngine::WWW::EscapeURL(deviceText, utf8)));
    }

    mrt::Enumerator SystemReport::SendRoutine(mrt::Ref<mrt::String> text, mrt::Ref<mrt::Exception> exception)
    {
        mrt::Ref<mrt::String> device = Literal(kDevicePlaceholder);
        if (includeDeviceName)
            device = VezozEngine::SystemInfo::get_deviceName();
        if (exception)
            text = mrt::Str(mrt::ToUtf8(text) + "\n---\n" + mrt::ToUtf8(exception->GetMessage()) + "\n---\n" + mrt::ToUtf8(exception->GetStackTrace()));
        const auto form = mrt::New<VezozEngine::WWWForm>();
        form->AddField(Literal(kReportField), text, mrt::Encoding::UTF8());
        const auto request = mrt::New<VezozEngine::WWW>(ReportAddress(device), form);
        co_yield mrt::Ref<mrt::Object>(request);
        if (mrt::String::IsNullOrEmpty(request->get_error()))
            ReportLog()->LogMessage(LogCategory::Notice, Literal("SystemReport: the report was sent."));
        else
            ReportLog()->ErrorMessage(LogCategory::Notice, mrt::Str("SystemReport: the report could not be sent: " + mrt::ToUtf8(request->get_error())));
    }

    void SystemReport::Bind(mrt::ClassBuilder<SystemReport>& c)
    {
        c.Field("serverAddress", &SystemReport::serverAddress);
        c.Field("projectName", &SystemReport::projectName);
        c.Field("includeDeviceName", &SystemReport::includeDeviceName);
        c.Method("SendSystemInfo", &SystemReport::SendSystemInfo);
        c.Method("Send", &SystemReport::Send);
        c.Method("SendRoutine", &SystemReport::SendRoutine);
    }

    void RegisterTelemetryClasses(mrt::Assembly& assembly)
    {
        const char* ns = "TallowinCommonCore";
        assembly.Register<TelemetryMessage>(ns, "TelemetryMessage");
        assembly.Register<UserMessage>(ns, "UserMessage");
        assembly.Register<EventMessage>(ns, "EventMessage");
        assembly.Register<TelemetrySession>(ns, "TelemetrySession");
        assembly.Register<ISessionStore>(ns, "ISessionStore");
        assembly.Register<PrefsSessionStore>(ns, "PrefsSessionStore");
        assembly.Register<SessionManager>(ns, "SessionManager");
        assembly.Register<SessionTracker>(ns, "SessionTracker");
        assembly.Register<EventQueue>(ns, "EventQueue");
        assembly.Register<IPlatformServices>(ns, "IPlatformServices");
        assembly.Register<CoroutineRunner>(ns, "CoroutineRunner");
        assembly.Register<DefaultPlatformServices>(ns, "DefaultPlatformServices");
        assembly.Register<PlatformServices>(ns, "PlatformServices");
        assembly.Register<TelemetryValue>(ns, "TelemetryValue");
        assembly.Register<TelemetryNote>(ns, "TelemetryNote");
        assembly.Register<PlatformTelemetry>(ns, "PlatformTelemetry");
        assembly.Register<ITelemetryListener>(ns, "ITelemetryListener");
        assembly.Register<ListenerBroadcaster>(ns, "ListenerBroadcaster");
        RegisterSceneSingletonBase<SystemReport>(assembly);
        assembly.Register<SystemReport>(ns, "SystemReport");
    }
}
