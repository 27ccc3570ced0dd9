#include "managed/common-framework/Telemetry/Telemetry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Random.h"
#include "Platform/ManagedRuntime/Uri.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/SystemLanguage.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/VezozWebRequestWWW/WWW.h"

namespace TallowinCommonCore
{
    namespace
    {
        // The texts on the wire.
        constexpr const char* kPlayerIdKey = "player_id";
        constexpr const char* kUserNameKey = "user_name";
        constexpr const char* kTypeKey = "type";
        constexpr const char* kDataKey = "data";
        constexpr const char* kUserBaseKey = "user";
        constexpr const char* kEventBaseKey = "player";
        constexpr const char* kAppIdKey = "app_id";
        constexpr const char* kEventNameKey = "event";
        constexpr const char* kTimestampKey = "timestamp";
        constexpr const char* kAgeKey = "age";
        constexpr const char* kStartTimeKey = "start_time";
        constexpr const char* kLastActiveKey = "last_active";
        constexpr const char* kPlatformKey = "platform";
        constexpr const char* kDeviceModelKey = "device_model";
        constexpr const char* kClientVersionKey = "client_version";
        constexpr const char* kClientNameKey = "client_name";
        constexpr const char* kSystemKey = "os";
        constexpr const char* kDurationKey = "duration";
        constexpr const char* kReasonKey = "reason";
        constexpr const char* kSessionStartEvent = "session_start";
        constexpr const char* kSessionEndEvent = "session_end";
        constexpr const char* kIdSeparator = "-";
        constexpr const char* kUploadPath = "/v1/telemetry";
        constexpr const char* kBatchKey = "items";
        constexpr const char* kSuccessKey = "success";
        constexpr const char* kResultKey = "result";
        constexpr const char* kStatusKey = "status";
        constexpr const char* kRetryStatus = "retry";
        constexpr const char* kContentTypeHeader = "Content-Type";
        constexpr const char* kContentType = "application/json";
        constexpr float kLongestUploadWait = 1197.0f;

        mrt::Ref<mrt::String> Text(const char* text) { return mrt::Str(text); }

        mrt::Ref<mrt::Object> Int64Value(int64_t value) { return mrt::BoxValue<int64_t>(value); }

        bool ReadText(const mrt::Ref<TelemetryDictionary>& object, const char* key, mrt::Ref<mrt::String>& out)
        {
            mrt::Ref<mrt::Object> value;
            if (!object->TryGetValue(Text(key), value))
                return false;
            out = mrt::As<mrt::String>(value);
            return out != nullptr;
        }

        bool ReadInt64(const mrt::Ref<TelemetryDictionary>& object, const char* key, int64_t& out)
        {
            mrt::Ref<mrt::Object> value;
            if (!object->TryGetValue(Text(key), value))
                return false;
            if (const auto whole = mrt::As<mrt::Box<int64_t>>(value))
            {
                out = whole->value;
                return true;
            }
            return false;
        }
    }

    int64_t TelemetryUnixNow()
    {
        return (mrt::DateTime::get_UtcNow().get_Ticks() - mrt::DateTime::kUnixEpochTicks) / mrt::DateTime::kTicksPerSecond;
    }

    // ------------------------------------------------------------------
    // Messages

    mrt::Ref<TelemetryDictionary> TelemetryMessage::BaseDictionary() const
    {
        auto d = mrt::New<TelemetryDictionary>();
        d->Set(Text(kPlayerIdKey), PlayerId);
        if (!mrt::String::IsNullOrEmpty(UserName))
            d->Set(Text(kUserNameKey), UserName);
        return d;
    }

    mrt::Ref<TelemetryDictionary> TelemetryMessage::ToEnvelope() const
    {
        auto d = mrt::New<TelemetryDictionary>();
        d->Set(Text(kTypeKey), get_Name());
        d->Set(Text(kDataKey), ToDictionary());
        return d;
    }

    mrt::Ref<TelemetryDictionary> TelemetryMessage::ToUploadEnvelope() const
    {
        auto d = mrt::New<TelemetryDictionary>();
        d->Set(Text(kTypeKey), get_Name());
        d->Set(Text(kDataKey), ToUploadDictionary());
        return d;
    }

    mrt::Ref<mrt::String> TelemetryMessage::ToJson() const { return CommonJson::Serialize(ToEnvelope()); }

    mrt::Ref<mrt::String> TelemetryMessage::ToString() const
    {
        return mrt::Str("TelemetryMessage(" + mrt::ToUtf8(get_Name()) + ": " + mrt::ToUtf8(CommonJson::Serialize(ToDictionary())) + ")");
    }

    mrt::Ref<mrt::String> UserMessage::get_Name() const { return Text("user"); }

    mrt::Ref<TelemetryDictionary> UserMessage::ToDictionary() const
    {
        auto d = mrt::New<TelemetryDictionary>();
        d->Set(Text(kUserBaseKey), BaseDictionary());
        d->Set(Text(kAppIdKey), AppId);
        if (Data)
            d->Set(Text(kDataKey), Data);
        return d;
    }

    mrt::Ref<mrt::String> EventMessage::get_Name() const { return Text("event"); }

    mrt::Ref<TelemetryDictionary> EventMessage::Members(bool upload) const
    {
        auto d = mrt::New<TelemetryDictionary>();
        d->Set(Text(kEventBaseKey), BaseDictionary());
        d->Set(Text(kAppIdKey), AppId);
        d->Set(Text(kEventNameKey), EventName);
        if (upload)
            d->Set(Text(kAgeKey), Int64Value(TelemetryUnixNow() - Timestamp));
        else
            d->Set(Text(kTimestampKey), Int64Value(Timestamp));
        if (Params)
            d->Set(Text(kDataKey), Params);
        return d;
    }

    mrt::Ref<TelemetryDictionary> EventMessage::ToDictionary() const { return Members(false); }
    mrt::Ref<TelemetryDictionary> EventMessage::ToUploadDictionary() const { return Members(true); }

    // ------------------------------------------------------------------
    // Sessions

    TelemetrySession::TelemetrySession()
        : StartTime(std::numeric_limits<int64_t>::min()), LastActive(std::numeric_limits<int64_t>::min()), AppId(mrt::String::Empty()),
          Platform(mrt::String::Empty()), DeviceModel(mrt::String::Empty()), PlayerId(mrt::String::Empty()), UserName(mrt::String::Empty())
    {
    }

    mrt::Ref<TelemetryDictionary> TelemetrySession::ToDictionary() const
    {
        auto d = mrt::New<TelemetryDictionary>();
        d->Set(Text(kStartTimeKey), Int64Value(StartTime));
        d->Set(Text(kLastActiveKey), Int64Value(LastActive));
        d->Set(Text(kAppIdKey), AppId);
        d->Set(Text(kPlatformKey), Platform);
        d->Set(Text(kDeviceModelKey), DeviceModel);
        d->Set(Text(kPlayerIdKey), PlayerId);
        if (UserName)
            d->Set(Text(kUserNameKey), UserName);
        return d;
    }

    mrt::Ref<mrt::String> TelemetrySession::ToJson() const { return CommonJson::Serialize(ToDictionary()); }

    mrt::Ref<TelemetrySession> TelemetrySession::FromJson(const mrt::Ref<mrt::String>& json)
    {
        mrt::Ref<TelemetryDictionary> object;
        try
        {
            object = mrt::As<TelemetryDictionary>(CommonJson::Deserialize(json));
        }
        catch (const mrt::Exception::Throwable&)
        {
            return nullptr;
        }
        if (!object)
            return nullptr;
        auto session = mrt::New<TelemetrySession>();
        if (!ReadInt64(object, kStartTimeKey, session->StartTime) || !ReadInt64(object, kLastActiveKey, session->LastActive) ||
            !ReadText(object, kAppIdKey, session->AppId) || !ReadText(object, kPlatformKey, session->Platform) ||
            !ReadText(object, kDeviceModelKey, session->DeviceModel) || !ReadText(object, kPlayerIdKey, session->PlayerId))
            return nullptr;
        mrt::Ref<mrt::Object> name;
        session->UserName = nullptr;
        if (object->TryGetValue(Text(kUserNameKey), name))
        {
            session->UserName = mrt::As<mrt::String>(name);
            if (!session->UserName && name)
                return nullptr;
        }
        session->Valid = true;
        return session;
    }

    void PrefsSessionStore::Save(const mrt::Ref<TelemetrySession>& session)
    {
        VezozEngine::PlayerPrefs::SetString(Text(kKey), session->ToJson());
    }

    mrt::Ref<TelemetrySession> PrefsSessionStore::Load()
    {
        const mrt::Ref<mrt::String> text = VezozEngine::PlayerPrefs::GetString(Text(kKey), mrt::String::Empty());
        if (mrt::String::IsNullOrEmpty(text))
            return nullptr;
        return TelemetrySession::FromJson(text);
    }

    mrt::Ref<ISessionStore>& SessionManager::Store()
    {
        static mrt::Ref<ISessionStore>* s_Store = new mrt::Ref<ISessionStore>(mrt::New<PrefsSessionStore>());
        return *s_Store;
    }

    mrt::Ref<MessageSendCallback>& SessionManager::Callback()
    {
        static mrt::Ref<MessageSendCallback>* s_Callback = new mrt::Ref<MessageSendCallback>();
        return *s_Callback;
    }

    mrt::Ref<mrt::String>& SessionManager::AppId()
    {
        static mrt::Ref<mrt::String>* s_AppId = new mrt::Ref<mrt::String>();
        return *s_AppId;
    }

    mrt::Ref<SessionTracker> SessionManager::StartSession(const mrt::Ref<mrt::String>& appId, const mrt::Ref<MessageSendCallback>& callback)
    {
        AppId() = appId;
        Callback() = callback;
        const mrt::Ref<TelemetrySession> stored = Store()->Load();
        const int64_t now = TelemetryUnixNow();
        mrt::Ref<TelemetrySession> session;
        if (stored && stored->Valid && stored->LastActive + kSessionTimeoutSeconds >= now && mrt::String::Equals(stored->AppId, appId))
            session = stored;
        else if (stored && stored->Valid)
        {
            EndSession(stored, SessionEndReason::Expired);
            session = NewSession(stored->PlayerId, nullptr);
        }
        else
            session = NewSession(nullptr, nullptr);
        return mrt::New<SessionTracker>(session);
    }

    mrt::Ref<TelemetrySession> SessionManager::NewSession(mrt::Ref<mrt::String> playerId, const mrt::Ref<mrt::String>& userName)
    {
        if (mrt::String::IsNullOrEmpty(playerId))
            playerId = GenerateId();
        auto session = mrt::New<TelemetrySession>();
        session->StartTime = session->LastActive = TelemetryUnixNow();
        session->AppId = AppId();
        session->Platform = TelemetryInfo::PlatformName(VezozEngine::Application::get_platform());
        session->DeviceModel = VezozEngine::SystemInfo::get_deviceModel();
        session->PlayerId = playerId;
        session->UserName = userName;

        auto start = mrt::New<EventMessage>();
        start->PlayerId = session->PlayerId;
        start->UserName = session->UserName;
        start->AppId = session->AppId;
        start->EventName = Text(kSessionStartEvent);
        start->Timestamp = session->StartTime;
        start->Params = TelemetryInfo::DeviceInformation();
        Send(start);
        return session;
    }

    void SessionManager::EndSession(const mrt::Ref<TelemetrySession>& session, SessionEndReason reason)
    {
        int64_t duration = session->LastActive - session->StartTime;
        if (reason == SessionEndReason::Expired)
            duration += kExpiredExtraSeconds;
        auto parameters = TelemetryInfo::DeviceInformation();
        parameters->Set(Text(kDurationKey), Int64Value(duration));
        parameters->Set(Text(kReasonKey), Text(reason == SessionEndReason::Expired ? "Expired" : "UserChanged"));
        auto end = mrt::New<EventMessage>();
        end->EventName = Text(kSessionEndEvent);
        end->Timestamp = session->StartTime + duration;
        end->PlayerId = session->PlayerId;
        end->UserName = session->UserName;
        end->AppId = session->AppId;
        end->Params = parameters;
        Send(end);
    }

    void SessionManager::Send(const mrt::Ref<TelemetryMessage>& message)
    {
        if (Callback())
            Callback()->Invoke(message);
    }

    mrt::Ref<mrt::String> SessionManager::GenerateId()
    {
        static mrt::Ref<mrt::Random>* s_Random = new mrt::Ref<mrt::Random>(mrt::New<mrt::Random>());
        const auto language = static_cast<VezozEngine::SystemLanguage>(VezozEngine::Application::get_systemLanguage());
        // The 32-bit parts wrap once the clock or the game time leave their
        // range; the identifier only has to differ between players.
        const int32_t seconds = (int32_t)(uint32_t)(uint64_t)TelemetryUnixNow();
        const double gameMicroseconds = (double)VezozEngine::Time::get_time() * 1000000.0;
        const int32_t game = std::isfinite(gameMicroseconds) ? (int32_t)(uint32_t)(int64_t)std::fmod(gameMicroseconds, 4294967296.0) : 0;
        const int32_t random = (*s_Random)->Next(0, 1000000000);
        return mrt::Str(mrt::ToUtf8(mrt::BoxValue(language)->ToString()) + kIdSeparator + std::to_string(seconds) + kIdSeparator +
                        std::to_string(game) + kIdSeparator + std::to_string(random));
    }

    SessionTracker::SessionTracker(const mrt::Ref<TelemetrySession>& session) : m_Session(session) { Persist(); }

    int32_t SessionTracker::ExpiryState() const
    {
        return TelemetryUnixNow() >= m_Session->LastActive + SessionManager::kSessionTimeoutSeconds ? 2 : 0;
    }

    void SessionTracker::Touch()
    {
        if (ExpiryState() == 2)
        {
            SessionManager::EndSession(m_Session, SessionEndReason::Expired);
            m_Session = SessionManager::NewSession(m_Session->PlayerId, m_Session->UserName);
        }
        m_Session->LastActive = TelemetryUnixNow();
        Persist();
    }

    void SessionTracker::SetUser(const mrt::Ref<mrt::String>& name)
    {
        if (mrt::String::IsNullOrEmpty(name))
        {
            Persist();
            return;
        }
        const mrt::Ref<mrt::String> newId = SessionManager::GenerateId();
        const mrt::Ref<mrt::String>& current = m_Session->UserName;
        if (!mrt::String::IsNullOrEmpty(current) && !mrt::String::Equals(current, name))
        {
            SessionManager::EndSession(m_Session, SessionEndReason::UserChanged);
            m_Session = SessionManager::NewSession(newId, name);
        }
        else if (!mrt::String::IsNullOrEmpty(current))
            m_Session->PlayerId = newId;
        m_Session->UserName = name;
        Persist();
    }

    void SessionTracker::Persist() { SessionManager::Store()->Save(m_Session); }

    mrt::Ref<TelemetryDictionary> TelemetryInfo::DeviceInformation()
    {
        auto d = mrt::New<TelemetryDictionary>();
        d->Set(Text(kClientVersionKey), Text(kClientVersion));
        d->Set(Text(kClientNameKey), Text(kClientName));
        d->Set(Text(kPlatformKey), PlatformName(VezozEngine::Application::get_platform()));
        d->Set(Text(kDeviceModelKey), VezozEngine::SystemInfo::get_deviceModel());
        d->Set(Text(kSystemKey), VezozEngine::SystemInfo::get_operatingSystem());
        return d;
    }

    mrt::Ref<mrt::String> TelemetryInfo::PlatformName(int32_t platform)
    {
        switch (platform)
        {
            case 11: return Text("android");
            case 8: return Text("ios");
            case 13: return Text("linux");
            case 20: return Text("windows-store-arm");
            case 18:
            case 19: return Text("windows-store");
            case 0:
            case 1: return Text("macos");
            case 7: return Text("windows-editor");
            case 2: return Text("windows");
            default: return Text("other");
        }
    }

    // ------------------------------------------------------------------
    // The queue

    EventQueue::EventQueue(const mrt::Ref<mrt::String>& key, int32_t batchSize) : m_Key(key), m_BatchSize(batchSize)
    {
        SetMaxSize(kDefaultMaxSize);
    }

    EventQueue::EventQueue(int32_t maxSize, const mrt::Ref<mrt::String>& key) : m_Key(key) { SetMaxSize(maxSize); }

    mrt::Ref<TelemetryList> EventQueue::Load()
    {
        if (VezozEngine::PlayerPrefs::HasKey(m_Key))
        {
            try
            {
                if (auto list = mrt::As<TelemetryList>(CommonJson::Deserialize(VezozEngine::PlayerPrefs::GetString(m_Key))))
                    return list;
            }
            catch (const mrt::Exception::Throwable&)
            {
            }
        }
        return mrt::New<TelemetryList>();
    }

    void EventQueue::Save(const mrt::Ref<TelemetryList>& list)
    {
        const mrt::Ref<mrt::String> json = CommonJson::Serialize(list);
        // An empty queue is always stored: a limit below any item empties it.
        if (list->Count() > 0 && 2ll * json->Length() > (int64_t)m_MaxSize)
            return;
        VezozEngine::PlayerPrefs::SetString(m_Key, json);
        VezozEngine::PlayerPrefs::Save();
    }

    void EventQueue::SetMaxSize(int32_t size)
    {
        m_MaxSize = size;
        const mrt::Ref<TelemetryList> stored = Load();
        auto kept = mrt::New<TelemetryList>();
        int64_t total = 0;
        for (int32_t i = 0; i < stored->Count(); ++i)
        {
            total += 2ll * CommonJson::Serialize((*stored)[i])->Length();
            if (total > (int64_t)size)
                break;
            kept->Add((*stored)[i]);
        }
        Save(kept);
    }

    void EventQueue::Append(const mrt::Ref<TelemetryList>& items)
    {
        const mrt::Ref<TelemetryList> list = Load();
        for (int32_t i = 0; i < items->Count(); ++i)
            list->Add((*items)[i]);
        Save(list);
    }

    void EventQueue::Prepend(const mrt::Ref<TelemetryList>& items)
    {
        if (items->Count() == 0)
            return;
        const mrt::Ref<TelemetryList> stored = Load();
        auto list = mrt::New<TelemetryList>();
        for (int32_t i = 0; i < items->Count(); ++i)
            list->Add((*items)[i]);
        for (int32_t i = 0; i < stored->Count(); ++i)
            list->Add((*stored)[i]);
        Save(list);
    }

    mrt::Ref<TelemetryList> EventQueue::Take(int32_t count, bool peek)
    {
        const mrt::Ref<TelemetryList> stored = Load();
        auto taken = mrt::New<TelemetryList>();
        const int32_t n = std::min(std::max(count, 0), stored->Count());
        for (int32_t i = 0; i < n; ++i)
            taken->Add((*stored)[i]);
        if (!peek)
        {
            auto rest = mrt::New<TelemetryList>();
            for (int32_t i = n; i < stored->Count(); ++i)
                rest->Add((*stored)[i]);
            Save(rest);
        }
        return taken;
    }

    mrt::Ref<TelemetryList> EventQueue::TakeBatch() { return Take(std::min(Count(), m_BatchSize), true); }

    mrt::Ref<TelemetryList> EventQueue::RemoveNewest(int32_t count, bool peek)
    {
        const mrt::Ref<TelemetryList> stored = Load();
        const int32_t keep = stored->Count() - std::min(std::max(count, 0), stored->Count());
        while (stored->Count() > keep)
            stored->RemoveAt(stored->Count() - 1);
        if (!peek)
            Save(stored);
        return stored;
    }

    int32_t EventQueue::Count() { return Load()->Count(); }

    // ------------------------------------------------------------------
    // The upload

    bool IsAllowedReportAddress(const mrt::Ref<mrt::String>& address, std::string* why)
    {
        if (mrt::String::IsNullOrEmpty(address))
        {
            *why = "no server address is set";
            return false;
        }
        try
        {
            const auto uri = mrt::New<mrt::Uri>(address);
            const std::string scheme = mrt::ToUtf8(uri->get_Scheme());
            if (scheme == "https")
                return true;
            if (scheme == "http" && uri->get_IsLoopback())
                return true;
            *why = scheme == "http" ? "reports travel only over https to another machine" : "the address is not a web address";
        }
        catch (const mrt::Exception::Throwable&)
        {
            *why = "the address cannot be read";
        }
        return false;
    }

    float TelemetryUploadDelay(int32_t failures, bool queueEmpty)
    {
        if (failures <= 0 && !queueEmpty)
            return 0.0f;
        const double seconds = std::pow(3.0, std::sqrt((double)std::max(failures, 0) + 1.0));
        return (float)std::min(seconds, (double)kLongestUploadWait);
    }

    bool ReadTelemetryAnswer(const mrt::Ref<mrt::String>& text, const mrt::Ref<TelemetryList>& batch, mrt::Ref<TelemetryList>& retry)
    {
        const auto answer = mrt::As<TelemetryDictionary>(CommonJson::Deserialize(text));
        mrt::Ref<mrt::Object> success, result;
        if (!answer || !answer->TryGetValue(Text(kSuccessKey), success) || !mrt::As<mrt::Box<bool>>(success) ||
            !answer->TryGetValue(Text(kResultKey), result))
            mrt::Throw<mrt::FormatException>("The telemetry server's answer is not an object with its success and result");
        retry = mrt::New<TelemetryList>();
        if (!mrt::Unbox<bool>(success))
            return false;
        if (const auto results = mrt::As<TelemetryList>(result))
            for (int32_t i = 0; i < results->Count() && i < batch->Count(); ++i)
            {
                const auto entry = mrt::As<TelemetryDictionary>((*results)[i]);
                mrt::Ref<mrt::String> status;
                if (entry && ReadText(entry, kStatusKey, status) && mrt::ToUtf8(status->ToLowerInvariant()) == kRetryStatus)
                    retry->Add((*batch)[i]);
            }
        return true;
    }

    mrt::Enumerator TelemetryUploader(mrt::Ref<mrt::String> baseAddress, mrt::Ref<EventQueue> queue)
    {
        const mrt::Ref<mrt::String> address = mrt::String::Concat(baseAddress, Text(kUploadPath));
        int32_t failures = 0;
        for (;;)
        {
            if (CurrentSessionTracker())
                CurrentSessionTracker()->Touch();
            const mrt::Ref<TelemetryList> batch = queue->TakeBatch();
            if (batch->Count() > 0)
            {
                auto body = mrt::New<TelemetryDictionary>();
                body->Set(Text(kBatchKey), batch);
                const std::string json = mrt::ToUtf8(CommonJson::Serialize(body));
                auto bytes = mrt::Array<uint8_t>::New((int32_t)json.size());
                std::copy(json.begin(), json.end(), static_cast<char*>(bytes->Data()));
                auto headers = mrt::New<VezozEngine::WWW::Headers>();
                headers->Set(Text(kContentTypeHeader), Text(kContentType));
                const auto request = mrt::New<VezozEngine::WWW>(address, bytes, headers);
                co_yield mrt::Ref<mrt::Object>(request);
                bool accepted = false;
                if (mrt::String::IsNullOrEmpty(request->get_error()))
                {
                    mrt::Ref<TelemetryList> retry;
                    accepted = ReadTelemetryAnswer(request->get_text(), batch, retry);
                    if (accepted)
                    {
                        failures = 0;
                        queue->Take(batch->Count(), false);
                        queue->Append(retry);
                    }
                }
                if (!accepted)
                    ++failures;
            }
            co_yield mrt::Ref<mrt::Object>(mrt::New<VezozEngine::WaitForSeconds>(TelemetryUploadDelay(failures, queue->Count() == 0)));
        }
    }
}
