#pragma once

// The managed analytics module ("VezozEngine.VezozAnalyticsModule.dll"):
// custom events, transactions and the user id sent to the engine's analytics
// service, the session ids, and the callbacks the engine raises by name for
// sessions and remote settings. Argument checks come before the service's
// initialisation test, so a bad argument raises even while it is off.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::Analytics
{
    enum class AnalyticsResult : int32_t
    {
        Success = 0,
        // Answered by the managed side itself.
        NotInitialised = 1,
        KindDisabled = 2,
        LimitExceeded = 3,
        SizeExceeded = 4,
        NotAccepted = 5,
        InvalidData = 6,
    };

    // The values are the engine's.
    enum class AnalyticsSessionState : int32_t
    {
        Stopped = 0,
        Started = 1,
        Paused = 2,
        Resumed = 3,
    };

    // One custom event's parameters in a native event it owns until Dispose
    // or its release.
    class CustomEventData final : public mrt::Object
    {
        MRT_CLASS(CustomEventData, mrt::Object)
    public:
        using ParameterDictionary = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>;

        explicit CustomEventData(const mrt::Ref<mrt::String>& name);
        ~CustomEventData() override { Destroy(); }
        void Dispose() { Destroy(); }

        // False when the key is there already.
        bool AddString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value);
        bool AddInt32(const mrt::Ref<mrt::String>& key, int32_t value);
        bool AddUInt32(const mrt::Ref<mrt::String>& key, uint32_t value);
        bool AddInt64(const mrt::Ref<mrt::String>& key, int64_t value);
        bool AddUInt64(const mrt::Ref<mrt::String>& key, uint64_t value);
        bool AddBool(const mrt::Ref<mrt::String>& key, bool value);
        bool AddDouble(const mrt::Ref<mrt::String>& key, double value);
        // Each pair by its value's type; a value of a reference type other
        // than a string raises ArgumentException naming the type (the pairs
        // before it stay added).
        bool AddDictionary(const mrt::Ref<ParameterDictionary>& eventData);

        // The engine reads the native address from the first field.
        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<CustomEventData>& c);

    private:
        void Destroy();
    };

    // What SetUserId queues: the custom user id and a text always null. A
    // class, as this runtime's value types hold no references.
    class UserInfo final : public mrt::Object
    {
        MRT_CLASS(UserInfo, mrt::Object)
    public:
        mrt::Ref<mrt::String> userId;
        mrt::Ref<mrt::String> unusedText;
        static void Bind(mrt::ClassBuilder<UserInfo>& c);
    };

    class Analytics final : public mrt::Object
    {
        MRT_CLASS(Analytics, mrt::Object)
    public:
        using ParameterDictionary = CustomEventData::ParameterDictionary;

        Analytics() = delete;

        static bool IsInitialized();
        static AnalyticsResult CustomEvent(const mrt::Ref<mrt::String>& customEventName);
        static AnalyticsResult CustomEvent(const mrt::Ref<mrt::String>& customEventName, const mrt::Ref<ParameterDictionary>& eventData);
        // This runtime has no decimal type: the amount arrives as a double.
        static AnalyticsResult Transaction(const mrt::Ref<mrt::String>& productId, double amount, const mrt::Ref<mrt::String>& currency);
        static AnalyticsResult Transaction(const mrt::Ref<mrt::String>& productId, double amount, const mrt::Ref<mrt::String>& currency,
                                           const mrt::Ref<mrt::String>& receiptPurchaseData, const mrt::Ref<mrt::String>& signature,
                                           bool usingIAPService);
        static AnalyticsResult SetUserId(const mrt::Ref<mrt::String>& userId);
        static AnalyticsResult SendUserInfoEvent(const mrt::Ref<UserInfo>& userInfo);
    };

    // The class the engine's analytics table names for its continuous
    // events; scripts reach those only through the engine.
    class ContinuousEvent final : public mrt::Object
    {
        MRT_CLASS(ContinuousEvent, mrt::Object)
    public:
        ContinuousEvent() = delete;
    };

    class AnalyticsSessionInfo final : public mrt::Object
    {
        MRT_CLASS(AnalyticsSessionInfo, mrt::Object)
    public:
        using SessionStateChanged = mrt::Action<AnalyticsSessionState, int64_t, int64_t, bool>;

        AnalyticsSessionInfo() = delete;
        static inline mrt::Ref<SessionStateChanged> sessionStateChanged;

        static int64_t get_sessionId();
        static mrt::Ref<mrt::String> get_userId();
        // Called by the engine.
        static void CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                            bool sessionChanged);
        static void Bind(mrt::ClassBuilder<AnalyticsSessionInfo>& c);
    };
}

namespace VezozEngine
{
    class RemoteSettings final : public mrt::Object
    {
        MRT_CLASS(RemoteSettings, mrt::Object)
    public:
        using UpdatedEventHandler = mrt::Action<>;
        using CompletedHandler = mrt::Action<bool, bool, int32_t>;

        RemoteSettings() = delete;
        static inline mrt::Ref<UpdatedEventHandler> Updated;
        static inline mrt::Ref<mrt::Action<>> BeforeFetchFromServer;
        static inline mrt::Ref<CompletedHandler> Completed;

        // Called by the engine; each does nothing while its callback is null.
        static void RemoteSettingsUpdated(bool wasLastUpdatedFromServer);
        static void RemoteSettingsBeforeFetchFromServer();
        static void RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged, int32_t response);
        static void Bind(mrt::ClassBuilder<RemoteSettings>& c);
    };

    class RemoteConfigSettings final : public mrt::Object
    {
        MRT_CLASS(RemoteConfigSettings, mrt::Object)
    public:
        ~RemoteConfigSettings() override { Destroy(); }
        void Dispose() { Destroy(); }

        // Called by the engine.
        void RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer);

        void* m_Ptr = nullptr;
        mrt::Ref<mrt::Action<bool>> Updated;
        static void Bind(mrt::ClassBuilder<RemoteConfigSettings>& c);

    private:
        void Destroy();
    };

    void RegisterAnalyticsModuleClasses(mrt::Assembly& assembly);
}
