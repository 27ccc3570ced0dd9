#pragma once

// Analytics sessions: the first scene load starts one, a pause of more than
// 30 minutes ends it, quitting stops it. Each session gets a random positive
// 63-bit id; the count of sessions and the installation's cloud user id live
// in the player preferences. Every change of state is told to the session
// callbacks (the analytics core) and to managed code.

#include <cstdint>

#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/CoreString.h"

enum AnalyticsSessionState : int32_t
{
    kSessionStopped = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};

enum AnalyticsSessionReason : int32_t
{
    kSessionReasonPause = 0,
    kSessionReasonResume = 1,
    kSessionReasonQuit = 2,
    kSessionReasonExit = 3,
    kSessionReasonCleanup = 4,
    kSessionReasonSceneLoaded = 5,
};

// (state, session id, elapsed ms, session count, reason).
typedef CallbackArray<int32_t, int64_t, uint64_t, int64_t, int32_t> SessionStateCallbacks;

class AnalyticsSessionService
{
public:
    static constexpr uint64_t kNewSessionGapMs = 1800000;

    AnalyticsSessionService() = default;
    virtual ~AnalyticsSessionService();
    AnalyticsSessionService(const AnalyticsSessionService&) = delete;
    AnalyticsSessionService& operator=(const AnalyticsSessionService&) = delete;

    void RegisterGlobalCallbacks();
    void UnregisterGlobalCallbacks();

    void SetSessionState(int32_t newState, int32_t reason);
    uint64_t GetSessionElapsedTime() const;
    const core::string& GetCloudUserId();

    int32_t GetState() const { return m_State; }
    int64_t GetSessionId() const { return m_SessionId; }
    int64_t GetPreviousSessionId() const { return m_PreviousSessionId; }
    int64_t GetSessionCount() const { return m_SessionCount; }

    // The scene-load notification: only modes 2 and 4 start a session.
    void OnSceneLoaded(int32_t loadMode);

    // Milliseconds since start-up; tests give their own clock (null: the process clock).
    typedef uint64_t (*Clock)();
    static void SetClock(Clock clock);

private:
    static void OnPauseChanged(void* self, bool paused);
    static void OnPlayerQuit(void* self);
    static void OnEngineExit(void* self);
    static void OnEngineCleanup(void* self);
    static void OnPrefsNotification(void* self, bool restore);
    static void OnSceneLoadedCallback(void* self, int handle, class LoadedObjectAwakeQueue& queue, int mode);

    bool m_Registered = false;
    int32_t m_State = kSessionStopped;
    int64_t m_SessionId = 0;
    int64_t m_PreviousSessionId = 0;
    int64_t m_SessionCount = 0;
    uint64_t m_ElapsedTime = 0;
    uint64_t m_ResumeTime = 0;
    uint64_t m_PauseTime = 0;
    core::string m_CloudUserId;
};

SessionStateCallbacks& GetSessionStateCallbacks();

void InitializeSessionService();
void CleanupSessionService();
AnalyticsSessionService* GetAnalyticsSessionService();
// The current service's elapsed time (0 without one).
uint64_t GetSessionElapsedTime();

// The preferences' copies kept across a preferences reset: restore clear
// reads the three keys, set writes back each copy that holds a value.
void SyncSessionPrefs(bool restore);

// The preferences' 64-bit numbers as decimal text.
int64_t ReadSessionPrefsNumber(const char* key, int64_t defaultValue);
