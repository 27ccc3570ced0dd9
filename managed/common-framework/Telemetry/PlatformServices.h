#pragma once

// The framework's one entry to per-platform services (user identification,
// event tracking and a few platform-only operations), with the framework's
// own telemetry client as the implementation where the platform has none;
// the small front the game may use; the system report sender.

#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/SceneSingleton.h"
#include "managed/common-framework/Telemetry/Telemetry.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    using TelemetryParameters = TelemetryDictionary;

    // Slot 0 is not used by the facade.
    class IPlatformServices : public mrt::Object
    {
        MRT_CLASS(IPlatformServices, mrt::Object)
    public:
        virtual void Identify(const mrt::Ref<mrt::String>& userName, const mrt::Ref<mrt::Object>& data) = 0;
        virtual void Identify(const mrt::Ref<mrt::String>& userName) = 0;
        virtual void TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters, int64_t timestamp) = 0;
        virtual void TrackEvent(const mrt::Ref<mrt::String>& name, int64_t timestamp) = 0;
        virtual void TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters) = 0;
        virtual void TrackDeviceEvent(const mrt::Ref<mrt::String>& text, int64_t number, const mrt::Ref<mrt::Object>& first,
                                      const mrt::Ref<mrt::Object>& second) = 0;
        virtual void ShowPlatformProfile() = 0;
        virtual void SetUserData(const mrt::Ref<mrt::Object>& data) = 0;
        virtual void ShowPlatformAchievements() = 0;
        virtual void ReportPlatformProgress(const mrt::Ref<mrt::Object>& first, const mrt::Ref<mrt::Object>& second) = 0;
        virtual void TrackEvent(const mrt::Ref<mrt::String>& name) = 0;
        virtual void ShowPlatformLeaderboards() = 0;
        virtual void SignInToPlatform() = 0;
        virtual void SignOutOfPlatform() = 0;
        virtual void RequestPlatformReview() = 0;
        virtual void OpenPlatformStore() = 0;
    };

    // An empty behaviour on its own object that carries the uploads across
    // scene loads.
    class CoroutineRunner final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CoroutineRunner, VezozEngine::MonoBehaviour)
    };

    class DefaultPlatformServices final : public IPlatformServices
    {
        MRT_CLASS(DefaultPlatformServices, IPlatformServices)
    public:
        static constexpr const char* kQueueKey = "TallowinTelemetryQueue";
        static constexpr int32_t kQueueLimit = 1048576;
        static constexpr int32_t kBatchSize = 49;
        static constexpr const char* kRunnerName = "TelemetryUploads";
        static constexpr const char* kDeviceEventName = "device_info";
        // Also the first parameter key of the front's value event.
        static constexpr const char* kDeviceEventFirstKey = "value";

        // A null server address takes the default, which is empty: then
        // nothing is uploaded and the queue keeps its items within its limit.
        DefaultPlatformServices(const mrt::Ref<mrt::String>& appId, const mrt::Ref<mrt::String>& serverAddress);

        void Identify(const mrt::Ref<mrt::String>& userName, const mrt::Ref<mrt::Object>& data) override;
        void Identify(const mrt::Ref<mrt::String>& userName) override;
        void TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters, int64_t timestamp) override;
        void TrackEvent(const mrt::Ref<mrt::String>& name, int64_t timestamp) override;
        void TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters) override;
        void TrackDeviceEvent(const mrt::Ref<mrt::String>& text, int64_t number, const mrt::Ref<mrt::Object>& first,
                              const mrt::Ref<mrt::Object>& second) override;
        void ShowPlatformProfile() override;
        void SetUserData(const mrt::Ref<mrt::Object>& data) override;
        void ShowPlatformAchievements() override;
        void ReportPlatformProgress(const mrt::Ref<mrt::Object>& first, const mrt::Ref<mrt::Object>& second) override;
        void TrackEvent(const mrt::Ref<mrt::String>& name) override;
        void ShowPlatformLeaderboards() override;
        void SignInToPlatform() override;
        void SignOutOfPlatform() override;
        void RequestPlatformReview() override;
        void OpenPlatformStore() override;

        int32_t get_MaxQueueSize() const { return m_MaxQueueSize; }
        void set_MaxQueueSize(int32_t value);
        void Send(const mrt::Ref<TelemetryMessage>& message);
        void Enqueue(const mrt::Ref<mrt::Object>& item);
        void StartUpload();

        const mrt::Ref<mrt::String>& get_AppId() const { return m_AppId; }
        const mrt::Ref<mrt::String>& get_ServerAddress() const { return m_ServerAddress; }
        const mrt::Ref<CoroutineRunner>& get_Runner() const { return m_Runner; }

        static mrt::Ref<EventQueue>& Queue();
        static mrt::Ref<SessionTracker>& Tracker();

    private:
        void SendEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters, int64_t timestamp);
        static void Notice(const char* text);

        mrt::Ref<mrt::String> m_AppId;
        mrt::Ref<mrt::String> m_ServerAddress;
        int32_t m_MaxQueueSize = kQueueLimit;
        mrt::Ref<CoroutineRunner> m_Runner;
    };

    class PlatformServices final : public mrt::Object
    {
        MRT_CLASS(PlatformServices, mrt::Object)
    public:
        static constexpr const char* kAndroidServicesType = "TallowinCommonCore.Platforms.AndroidPlatformServices";
        static constexpr const char* kIosServicesType = "TallowinCommonCore.Platforms.IosPlatformServices";

        explicit PlatformServices(const mrt::Ref<mrt::String>& appId);
        PlatformServices(const mrt::Ref<mrt::String>& appId, const mrt::Ref<mrt::String>& serverAddress);
        // The choice for a given platform value (what the constructor does
        // with the running platform's).
        static mrt::Ref<IPlatformServices> ChooseImplementation(int32_t platform, const mrt::Ref<mrt::String>& appId,
                                                                const mrt::Ref<mrt::String>& serverAddress);

        void Identify(const mrt::Ref<mrt::String>& userName, const mrt::Ref<mrt::Object>& data) { Impl().Identify(userName, data); }
        void Identify(const mrt::Ref<mrt::String>& userName) { Impl().Identify(userName); }
        void TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters, int64_t timestamp)
        {
            Impl().TrackEvent(name, parameters, timestamp);
        }
        void TrackEvent(const mrt::Ref<mrt::String>& name, int64_t timestamp) { Impl().TrackEvent(name, timestamp); }
        void TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters) { Impl().TrackEvent(name, parameters); }
        void TrackDeviceEvent(const mrt::Ref<mrt::String>& text, int64_t number, const mrt::Ref<mrt::Object>& first, const mrt::Ref<mrt::Object>& second)
        {
            Impl().TrackDeviceEvent(text, number, first, second);
        }
        void ShowPlatformProfile() { Impl().ShowPlatformProfile(); }
        void SetUserData(const mrt::Ref<mrt::Object>& data) { Impl().SetUserData(data); }
        void ShowPlatformAchievements() { Impl().ShowPlatformAchievements(); }
        void ReportPlatformProgress(const mrt::Ref<mrt::Object>& first, const mrt::Ref<mrt::Object>& second) { Impl().ReportPlatformProgress(first, second); }
        void TrackEvent(const mrt::Ref<mrt::String>& name) { Impl().TrackEvent(name); }
        void ShowPlatformLeaderboards() { Impl().ShowPlatformLeaderboards(); }
        void SignInToPlatform() { Impl().SignInToPlatform(); }
        void SignOutOfPlatform() { Impl().SignOutOfPlatform(); }
        void RequestPlatformReview() { Impl().RequestPlatformReview(); }
        void OpenPlatformStore() { Impl().OpenPlatformStore(); }

        const mrt::Ref<IPlatformServices>& get_Implementation() const { return m_Implementation; }

    private:
        IPlatformServices& Impl();
        mrt::Ref<IPlatformServices> m_Implementation;
    };

    class TelemetryValue final : public mrt::Object
    {
        MRT_CLASS(TelemetryValue, mrt::Object)
    public:
        mrt::Ref<mrt::String> get_Name() const { return m_Name; }
        void set_Name(const mrt::Ref<mrt::String>& value) { m_Name = value; }
        double get_Value() const { return m_Value; }
        void set_Value(double value) { m_Value = value; }
        mrt::Ref<mrt::String> get_Context() const { return m_Context; }
        void set_Context(const mrt::Ref<mrt::String>& value) { m_Context = value; }

    private:
        mrt::Ref<mrt::String> m_Name;
        double m_Value = 0.0;
        mrt::Ref<mrt::String> m_Context;
    };

    class TelemetryNote final : public mrt::Object
    {
        MRT_CLASS(TelemetryNote, mrt::Object)
    public:
        mrt::Ref<mrt::Object> get_Content() const { return m_Content; }
        void set_Content(const mrt::Ref<mrt::Object>& value) { m_Content = value; }

    private:
        mrt::Ref<mrt::Object> m_Content;
    };

    // Owns one facade; every call before Initialize raises the null-reference
    // error.
    class PlatformTelemetry final : public mrt::Object
    {
        MRT_CLASS(PlatformTelemetry, mrt::Object)
    public:
        static constexpr const char* kValueEventName = "tracked_value";
        static constexpr const char* kContextKey = "context";
        static constexpr const char* kNameKey = "name";

        void Initialize(const mrt::Ref<mrt::String>& appId);
        void Identify(const mrt::Ref<mrt::String>& userName, const mrt::Ref<mrt::Object>& data);
        void TrackEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TelemetryParameters>& parameters);
        void TrackValue(const mrt::Ref<TelemetryValue>& value);
        const mrt::Ref<PlatformServices>& get_Services() const { return m_Services; }

    private:
        PlatformServices& Services();
        mrt::Ref<PlatformServices> m_Services;
    };

    class ITelemetryListener : public mrt::Object
    {
        MRT_CLASS(ITelemetryListener, mrt::Object)
    public:
        virtual void OnFirst(const mrt::Ref<mrt::Object>& a, const mrt::Ref<mrt::Object>& b) = 0;
        virtual void OnSecond(const mrt::Ref<mrt::Object>& a, const mrt::Ref<mrt::Object>& b) = 0;
        virtual void OnThird(const mrt::Ref<mrt::Object>& a) = 0;
    };

    class ListenerBroadcaster final : public mrt::Object
    {
        MRT_CLASS(ListenerBroadcaster, mrt::Object)
    public:
        using Listeners = mrt::List<mrt::Ref<ITelemetryListener>>;
        ListenerBroadcaster() : m_Listeners(mrt::New<Listeners>()) {}

        const mrt::Ref<Listeners>& get_Listeners() const { return m_Listeners; }
        void set_Listeners(const mrt::Ref<Listeners>& value) { m_Listeners = value; }
        void AddListener(const mrt::Ref<ITelemetryListener>& listener) { m_Listeners->Add(listener); }
        // In list order; a null listener raises the null-reference error
        // and ends the forward there.
        void ForwardFirst(const mrt::Ref<mrt::Object>& a, const mrt::Ref<mrt::Object>& b);
        void ForwardSecond(const mrt::Ref<mrt::Object>& a, const mrt::Ref<mrt::Object>& b);
        void ForwardThird(const mrt::Ref<mrt::Object>& a);

    private:
        template<class Call>
        void ForEachListener(Call call);
        mrt::Ref<Listeners> m_Listeners;
    };

    // Sends a plain-text report (the system listing, or a caller's text with
    // an exception) as one form field to the configured server; the outcome
    // is only logged.
    class SystemReport final : public SceneSingleton<SystemReport>
    {
        MRT_CLASS(SystemReport, SceneSingleton<SystemReport>)
    public:
        static constexpr const char* kDevicePlaceholder = "unnamed-device";
        static constexpr const char* kReportField = "report";

        SystemReport() : includeDeviceName(true) {}

        mrt::Ref<mrt::String> serverAddress;
        mrt::Ref<mrt::String> projectName;
        bool includeDeviceName;

        void SendSystemInfo();
        void Send(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Exception>& exception);
        mrt::Enumerator SendRoutine(mrt::Ref<mrt::String> text, mrt::Ref<mrt::Exception> exception);
        // The system listing as SendSystemInfo sends it.
        static mrt::Ref<mrt::String> SystemListing();
        // The request address for the project and the device text.
        mrt::Ref<mrt::String> ReportAddress(const mrt::Ref<mrt::String>& deviceText) const;

        static void Bind(mrt::ClassBuilder<SystemReport>& c);
    };
}
