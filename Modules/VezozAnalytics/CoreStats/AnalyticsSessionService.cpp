/*
 * Engine notifications for pause, quit, exit, cleanup and scene load all funnel into
 * SetSessionState, which decides whether a session continues or a new one begins, keeps the
 * elapsed time, and tells native listeners first and managed code second. Session numbers pass
 * through the player preferences as decimal text, so the next run can find the previous id and
 * count. One service instance lives between InitializeSessionService and CleanupSessionService;
 * the clock, the callback list and the preference copies sit outside it and outlast it. The cloud
 * user id is settled on the first request, not at start-up.
 */
#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"

#include <cstdlib>

#include "Modules/VezozAnalytics/VezozAnalyticsScriptingClasses.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char kSessionIdKey[] = "vezoz.player_sessionid";
    const char kSessionCountKey[] = "vezoz.player_session_count";
    const char kCloudUserIdKey[] = "vezoz.cloud_userid";
    const char kZeroUserId[] = "00000000000000000000000000000000";

    AnalyticsSessionService* s_SessionService = nullptr;
    AnalyticsSessionService::Clock s_SessionClock = nullptr;

    // Start-up seconds become whole milliseconds by truncation, so 1.2345 s gives 1234. Callers
    // subtract these values as unsigned numbers, so a replacement clock must not run backwards.
    uint64_t SessionNowMs()
    {
        if (s_SessionClock != nullptr)
            return s_SessionClock();
        return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
    }

    void WriteSessionPrefsNumber(const char* key, int64_t value)
    {
        // The value is printed as unsigned and cast back when read, so the 64 bits survive the
        // round trip: -1 is stored as 18446744073709551615 and read as -1.
        PlayerPrefs::SetString(key, FormatString("%llu", static_cast<unsigned long long>(value)));
    }

    // CityHash64 of a fresh UUID's 16 bytes, top bit cleared; never 0.
    int64_t NewSessionId()
    {
        for (;;)
        {
            const GUID uuid = GenerateGUID();
            const uint64_t id = CityHash64(uuid.data, sizeof(uuid.data)) & ~(uint64_t(1) << 63);
            // Zero is reserved: SetSessionState takes a session id of 0 to mean that no session
            // exists yet, and the preference reads use 0 for a missing id. A zero hash is
            // therefore drawn again.
            if (id != 0)
                return static_cast<int64_t>(id);
        }
    }

    // Holds the three preference values while the preferences are reset. An empty string or a 0
    // means there is nothing to restore.
    struct SessionPrefsCopies
    {
        core::string cloudUserId;
        int64_t sessionId = 0;
        int64_t sessionCount = 0;
    };
    SessionPrefsCopies s_PrefsCopies;
}

int64_t ReadSessionPrefsNumber(const char* key, int64_t defaultValue)
{
    const core::string text = PlayerPrefs::GetString(key);
    if (text.empty())
        return defaultValue;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // No digits were consumed, so "abc" gives the default. Text that starts with digits is
    // accepted up to the first other character: "12abc" gives 12.
    if (end == text.c_str())
        return defaultValue;
    return static_cast<int64_t>(value);
}

SessionStateCallbacks& GetSessionStateCallbacks()
{
    // Built on first use, so a listener can register before the service exists and regardless of
    // static initialization order.
    static SessionStateCallbacks s_Callbacks;
    return s_Callbacks;
}

// The callbacks hold a raw pointer to this object and must be gone before it is. After
// CleanupSessionService this call finds m_Registered clear and does nothing.
AnalyticsSessionService::~AnalyticsSessionService() { UnregisterGlobalCallbacks(); }

void AnalyticsSessionService::SetClock(Clock clock) { s_SessionClock = clock; }

void AnalyticsSessionService::OnPauseChanged(void* self, bool paused)
{
    static_cast<AnalyticsSessionService*>(self)->SetSessionState(paused ? kSessionPaused : kSessionResumed,
                                                                 paused ? kSessionReasonPause : kSessionReasonResume);
}

void AnalyticsSessionService::OnPlayerQuit(void* self)
{
    static_cast<AnalyticsSessionService*>(self)->SetSessionState(kSessionStopped, kSessionReasonQuit);
}

void AnalyticsSessionService::OnEngineExit(void* self)
{
    static_cast<AnalyticsSessionService*>(self)->SetSessionState(kSessionStopped, kSessionReasonExit);
}

void AnalyticsSessionService::OnEngineCleanup(void* self)
{
    static_cast<AnalyticsSessionService*>(self)->SetSessionState(kSessionStopped, kSessionReasonCleanup);
}

void AnalyticsSessionService::OnPrefsNotification(void*, bool restore)
{
    // The copies are file-level state, so the service pointer is not needed here.
    SyncSessionPrefs(restore);
}

void AnalyticsSessionService::OnSceneLoadedCallback(void* self, int, LoadedObjectAwakeQueue&, int mode)
{
    static_cast<AnalyticsSessionService*>(self)->OnSceneLoaded(mode);
}

void AnalyticsSessionService::OnSceneLoaded(int32_t loadMode)
{
    if (loadMode == 2 || loadMode == 4)
        SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
}

void AnalyticsSessionService::RegisterGlobalCallbacks()
{
    if (m_Registered)
        return;
    m_Registered = true;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackPauseStateChanged>().Register(&OnPauseChanged, this);
    callbacks.Get<kGlobalCallbackPlayerQuit>().Register(&OnPlayerQuit, this);
    callbacks.Get<kGlobalCallbackExitPlayMode>().Register(&OnEngineExit, this);
    callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>().Register(&OnEngineCleanup, this);
    callbacks.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Register(&OnSceneLoadedCallback, this);
    PlayerPrefs::GetNotifications().Register(&OnPrefsNotification, this);
}

void AnalyticsSessionService::UnregisterGlobalCallbacks()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    // This list must mirror RegisterGlobalCallbacks pair by pair, since an entry left behind would
    // keep pointing at a deleted service.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackPauseStateChanged>().Unregister(&OnPauseChanged, this);
    callbacks.Get<kGlobalCallbackPlayerQuit>().Unregister(&OnPlayerQuit, this);
    callbacks.Get<kGlobalCallbackExitPlayMode>().Unregister(&OnEngineExit, this);
    callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>().Unregister(&OnEngineCleanup, this);
    callbacks.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Unregister(&OnSceneLoadedCallback, this);
    PlayerPrefs::GetNotifications().Unregister(&OnPrefsNotification, this);
}

void AnalyticsSessionService::SetSessionState(int32_t newState, int32_t reason)
{
    // Repeating the current state leaves all the fields alone, so a second pause neither moves
    // m_PauseTime nor adds to the elapsed time. The repeated quit below reaches only the native
    // callbacks, not managed code.
    if (newState == m_State)
    {
        // A second quit is announced again.
        if (newState == kSessionStopped && reason == kSessionReasonQuit)
            GetSessionStateCallbacks().Invoke(kSessionStopped, m_SessionId, m_ElapsedTime, m_SessionCount, reason);
        return;
    }
    // A stopped session can only be left by a start, so pause and resume notifications before the
    // first scene load or after a quit have no effect.
    if (m_State == kSessionStopped && newState != kSessionStarted)
        return;

    const uint64_t now = SessionNowMs();
    m_State = newState;
    bool newSession = false;
    if (newState == kSessionStarted || newState == kSessionResumed)
    {
        const uint64_t gap = now - m_PauseTime;
        m_ResumeTime = now;
        // A start takes a new session whatever the gap; a resume needs a gap strictly above the
        // limit. Paused at 100000, a resume at 1900000 gives exactly 1800000 and continues the
        // session, while one at 1900001 opens a new one.
        if (newState == kSessionStarted || gap > kNewSessionGapMs || m_SessionId == 0)
        {
            newSession = true;
            m_ElapsedTime = 0;
            m_SessionId = NewSessionId();
            // The stored id must be read before the new one is written below, or the previous
            // session's id would be lost.
            m_PreviousSessionId = ReadSessionPrefsNumber(kSessionIdKey, 0);
            // The stored count wins over the one in memory, which serves only when nothing
            // readable is stored: "7" gives 8, and a first run gives 1.
            m_SessionCount = ReadSessionPrefsNumber(kSessionCountKey, m_SessionCount) + 1;
            WriteSessionPrefsNumber(kSessionCountKey, m_SessionCount);
            WriteSessionPrefsNumber(kSessionIdKey, m_SessionId);
            PlayerPrefs::Sync();
        }
    }
    else
    {
        if (m_ResumeTime != 0)
            m_ElapsedTime += now - m_ResumeTime;
        m_PauseTime = now;
    }

    // The fields are final by now, so a listener that queries the service sees the same values as
    // its arguments.
    GetSessionStateCallbacks().Invoke(m_State, m_SessionId, m_ElapsedTime, m_SessionCount, reason);
    ScriptingExceptionPtr exception;
    Scripting::VezozEngine::Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(
        m_State, m_SessionId, static_cast<int64_t>(m_ElapsedTime), newSession, &exception);
}

uint64_t AnalyticsSessionService::GetSessionElapsedTime() const
{
    // While running, the open stretch is added without being stored: 5000 ms banked, resumed at
    // 20000 and asked at 23000 gives 8000. In the other states the banked value is returned as it
    // is.
    if ((m_State == kSessionStarted || m_State == kSessionResumed) && m_ResumeTime != 0)
        return m_ElapsedTime + (SessionNowMs() - m_ResumeTime);
    return m_ElapsedTime;
}

// Sources are tried in order: the cached member, the preferences, the legacy id, then a fresh
// GUID. An empty value or one equal to kZeroUserId counts as missing. A legacy or fresh id is
// written to the preferences, so later runs stop at the second step.
const core::string& AnalyticsSessionService::GetCloudUserId()
{
    if (!m_CloudUserId.empty())
        return m_CloudUserId;
    const core::string stored = PlayerPrefs::GetString(kCloudUserIdKey);
    if (!stored.empty() && stored != kZeroUserId)
    {
        m_CloudUserId = stored;
        return m_CloudUserId;
    }
    const core::string legacy = ReadLegacyCloudUserId();
    if (!legacy.empty() && legacy != kZeroUserId)
    {
        m_CloudUserId = legacy;
        PlayerPrefs::SetString(kCloudUserIdKey, legacy);
        return m_CloudUserId;
    }
    const GUID guid = GenerateGUID();
    m_CloudUserId = GUIDToString(guid.data);
    PlayerPrefs::SetString(kCloudUserIdKey, m_CloudUserId);
    PlayerPrefs::Sync();
    return m_CloudUserId;
}

void InitializeSessionService()
{
    if (s_SessionService != nullptr)
        return;
    s_SessionService = new AnalyticsSessionService();
    s_SessionService->RegisterGlobalCallbacks();
}

void CleanupSessionService()
{
    if (s_SessionService == nullptr)
        return;
    // Nothing here announces a stop; listeners hear of one only through the engine callbacks that
    // ran before. The pointer is cleared last, after which the free GetSessionElapsedTime answers
    // 0.
    s_SessionService->UnregisterGlobalCallbacks();
    delete s_SessionService;
    s_SessionService = nullptr;
}

AnalyticsSessionService* GetAnalyticsSessionService() { return s_SessionService; }

uint64_t GetSessionElapsedTime() { return s_SessionService != nullptr ? s_SessionService->GetSessionElapsedTime() : 0; }

void SyncSessionPrefs(bool restore)
{
    if (!restore)
    {
        s_PrefsCopies.cloudUserId = PlayerPrefs::GetString(kCloudUserIdKey);
        s_PrefsCopies.sessionId = ReadSessionPrefsNumber(kSessionIdKey, 0);
        s_PrefsCopies.sessionCount = ReadSessionPrefsNumber(kSessionCountKey, 0);
        return;
    }
    // Copies without a value are skipped, so a restore never overwrites a preference with an empty
    // id or a zero count.
    if (!s_PrefsCopies.cloudUserId.empty())
        PlayerPrefs::SetString(kCloudUserIdKey, s_PrefsCopies.cloudUserId);
    if (s_PrefsCopies.sessionId != 0)
        WriteSessionPrefsNumber(kSessionIdKey, s_PrefsCopies.sessionId);
    if (s_PrefsCopies.sessionCount != 0)
        WriteSessionPrefsNumber(kSessionCountKey, s_PrefsCopies.sessionCount);
}
