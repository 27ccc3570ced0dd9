#pragma once

// The framework's small telemetry client: identifications and tracked
// events become messages, stored at once in a queue kept in the player
// preferences and uploaded in batches by an endless coroutine. A session
// record, also in the preferences, ties messages to a start time, the device
// and a generated player id; it ends after 1200 s without activity or when
// the user changes, and its end is a message of its own.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Text/CommonJson.h"

namespace TallowinCommonCore
{
    using TelemetryDictionary = JsonObject;
    using TelemetryList = JsonArray;

    // Seconds since 1970-01-01 00:00 UTC.
    int64_t TelemetryUnixNow();

    class TelemetryMessage : public mrt::Object
    {
        MRT_CLASS(TelemetryMessage, mrt::Object)
    public:
        mrt::Ref<mrt::String> PlayerId;
        mrt::Ref<mrt::String> UserName;

        static int64_t UnixNow() { return TelemetryUnixNow(); }

        virtual mrt::Ref<mrt::String> get_Name() const = 0;
        virtual mrt::Ref<TelemetryDictionary> ToDictionary() const = 0;
        virtual mrt::Ref<TelemetryDictionary> ToUploadDictionary() const { return ToDictionary(); }

        mrt::Ref<TelemetryDictionary> BaseDictionary() const;
        mrt::Ref<TelemetryDictionary> ToEnvelope() const;
        mrt::Ref<TelemetryDictionary> ToUploadEnvelope() const;
        mrt::Ref<mrt::String> ToJson() const;
        mrt::Ref<mrt::String> ToString() const override;
    };

    class UserMessage final : public TelemetryMessage
    {
        MRT_CLASS(UserMessage, TelemetryMessage)
    public:
        mrt::Ref<mrt::String> AppId;
        mrt::Ref<mrt::Object> Data;

        mrt::Ref<mrt::String> get_Name() const override;
        mrt::Ref<TelemetryDictionary> ToDictionary() const override;
    };

    class EventMessage final : public TelemetryMessage
    {
        MRT_CLASS(EventMessage, TelemetryMessage)
    public:
        mrt::Ref<mrt::String> EventName;
        int64_t Timestamp = 0;
        mrt::Ref<mrt::String> AppId;
        mrt::Ref<TelemetryDictionary> Params;

        mrt::Ref<mrt::String> get_Name() const override;
        mrt::Ref<TelemetryDictionary> ToDictionary() const override;
        // The age (now minus the timestamp, taken as the envelope is built)
        // in place of the timestamp.
        mrt::Ref<TelemetryDictionary> ToUploadDictionary() const override;

    private:
        mrt::Ref<TelemetryDictionary> Members(bool upload) const;
    };

    enum class SessionEndReason : int32_t
    {
        Expired = 2,
        UserChanged = 3,
    };

    class TelemetrySession final : public mrt::Object
    {
        MRT_CLASS(TelemetrySession, mrt::Object)
    public:
        TelemetrySession();
        int64_t StartTime;
        int64_t LastActive;
        mrt::Ref<mrt::String> AppId;
        mrt::Ref<mrt::String> Platform;
        mrt::Ref<mrt::String> DeviceModel;
        mrt::Ref<mrt::String> PlayerId;
        mrt::Ref<mrt::String> UserName;
        // Read back from its JSON text; false for a session made afresh.
        bool Valid = false;

        mrt::Ref<TelemetryDictionary> ToDictionary() const;
        mrt::Ref<mrt::String> ToJson() const;
        // Null when the text is not a session record (a member missing or
        // of the wrong type).
        static mrt::Ref<TelemetrySession> FromJson(const mrt::Ref<mrt::String>& json);
    };

    class ISessionStore : public mrt::Object
    {
        MRT_CLASS(ISessionStore, mrt::Object)
    public:
        virtual void Save(const mrt::Ref<TelemetrySession>& session) = 0;
        virtual mrt::Ref<TelemetrySession> Load() = 0;
    };

    // One preference entry; saving does not flush the preferences.
    class PrefsSessionStore final : public ISessionStore
    {
        MRT_CLASS(PrefsSessionStore, ISessionStore)
    public:
        static constexpr const char* kKey = "TallowinTelemetrySession";
        void Save(const mrt::Ref<TelemetrySession>& session) override;
        mrt::Ref<TelemetrySession> Load() override;
    };

    using MessageSendCallback = mrt::Delegate<void(mrt::Ref<TelemetryMessage>)>;

    class SessionTracker;

    class SessionManager final : public mrt::Object
    {
        MRT_CLASS(SessionManager, mrt::Object)
    public:
        static constexpr int64_t kSessionTimeoutSeconds = 1200;
        static constexpr int64_t kExpiredExtraSeconds = 30;

        static mrt::Ref<SessionTracker> StartSession(const mrt::Ref<mrt::String>& appId, const mrt::Ref<MessageSendCallback>& callback);
        static mrt::Ref<TelemetrySession> NewSession(mrt::Ref<mrt::String> playerId, const mrt::Ref<mrt::String>& userName);
        static void EndSession(const mrt::Ref<TelemetrySession>& session, SessionEndReason reason);
        static void Send(const mrt::Ref<TelemetryMessage>& message);
        static mrt::Ref<mrt::String> GenerateId();

        static mrt::Ref<ISessionStore>& Store();
        static mrt::Ref<MessageSendCallback>& Callback();
        static mrt::Ref<mrt::String>& AppId();
    };

    class SessionTracker final : public mrt::Object
    {
        MRT_CLASS(SessionTracker, mrt::Object)
    public:
        explicit SessionTracker(const mrt::Ref<TelemetrySession>& session);
        void Touch();
        void SetUser(const mrt::Ref<mrt::String>& name);
        void Persist();
        int32_t ExpiryState() const;
        mrt::Ref<mrt::String> get_PlayerId() const { return m_Session->PlayerId; }
        mrt::Ref<mrt::String> get_UserName() const { return m_Session->UserName; }
        const mrt::Ref<TelemetrySession>& get_Session() const { return m_Session; }

    private:
        mrt::Ref<TelemetrySession> m_Session;
    };

    struct TelemetryInfo
    {
        static constexpr const char* kClientName = "tallowin-telemetry";
        static constexpr const char* kClientVersion = "1.0";
        // The client, the platform, the device and its system, in a new
        // dictionary each time.
        static mrt::Ref<TelemetryDictionary> DeviceInformation();
        static mrt::Ref<mrt::String> PlatformName(int32_t platform);
    };

    // The queued items as one JSON array in one preference entry, read
    // afresh and written back by every operation. Sizes count two bytes a
    // character of the JSON text.
    class EventQueue final : public mrt::Object
    {
        MRT_CLASS(EventQueue, mrt::Object)
    public:
        static constexpr int32_t kDefaultMaxSize = 1048576;

        EventQueue(const mrt::Ref<mrt::String>& key, int32_t batchSize);
        EventQueue(int32_t maxSize, const mrt::Ref<mrt::String>& key);

        int32_t get_MaxSize() const { return m_MaxSize; }
        int32_t get_BatchSize() const { return m_BatchSize; }
        void SetMaxSize(int32_t size);
        void Append(const mrt::Ref<TelemetryList>& items);
        void Prepend(const mrt::Ref<TelemetryList>& items);
        mrt::Ref<TelemetryList> Take(int32_t count, bool peek);
        mrt::Ref<TelemetryList> TakeBatch();
        mrt::Ref<TelemetryList> RemoveNewest(int32_t count, bool peek);
        int32_t Count();
        mrt::Ref<TelemetryList> Load();
        void Save(const mrt::Ref<TelemetryList>& list);

    private:
        mrt::Ref<mrt::String> m_Key;
        int32_t m_MaxSize = kDefaultMaxSize;
        int32_t m_BatchSize = 0;
    };

    // Reports leave the device only over TLS: an http address is taken only
    // for this machine. False, with the reason in *why, for any other.
    bool IsAllowedReportAddress(const mrt::Ref<mrt::String>& address, std::string* why);

    // The wait after n failures: 3 to the power of sqrt(n + 1) seconds, none
    // after a success while items wait, at most 1197 s.
    float TelemetryUploadDelay(int32_t failures, bool queueEmpty);

    // The server's answer to a batch: true when it took the batch, with the
    // items it asks to be sent again; FormatException for an answer that is
    // not an object with a boolean success and a result.
    bool ReadTelemetryAnswer(const mrt::Ref<mrt::String>& text, const mrt::Ref<TelemetryList>& batch, mrt::Ref<TelemetryList>& retry);

    // The default services' current session tracker, read by the uploader
    // at every pass (a later construction of the services replaces it).
    mrt::Ref<SessionTracker>& CurrentSessionTracker();

    // The endless upload: touch the session, send a batch, keep what the
    // server asks to retry, wait, again.
    mrt::Enumerator TelemetryUploader(mrt::Ref<mrt::String> baseAddress, mrt::Ref<EventQueue> queue);

    void RegisterTelemetryClasses(mrt::Assembly& assembly);
}
