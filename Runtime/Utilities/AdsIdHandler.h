#pragma once

// Two process-wide objects that live from the init pass to the clean-up pass:
// the handler that gives the platform's ads identifier and tracking flag to
// the listeners that ask for them, and the cache of application texts and
// values that the platform layer fills on first use.

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

class AdsIdHandler;

class IAdsIdListener
{
public:
    virtual ~IAdsIdListener() {}
    virtual void OnAdsIdReceived(AdsIdHandler& handler, bool trackingEnabled, const core::string& error) = 0;
};

class AdsIdHandler
{
public:
    AdsIdHandler();
    ~AdsIdHandler();

    AdsIdHandler(const AdsIdHandler&) = delete;
    AdsIdHandler& operator=(const AdsIdHandler&) = delete;

    // Registers the listener, refreshes the platform values and notifies.
    void RequestAdsId(IAdsIdListener* listener);
    void AddListener(IAdsIdListener* listener);
    // Calls every pending listener once, in registration order, and forgets
    // them. The list is taken off the handler before the calls, so listeners
    // may request or register again from inside their call.
    void NotifyListeners();

    core::string GetAdsId();
    bool IsTrackingEnabled();
    size_t GetPendingListenerCount();

private:
    struct ListenerNode
    {
        ListenerNode* previous;
        ListenerNode* next;
        IAdsIdListener* listener;
    };

    static void FreeNodes(ListenerNode* first);

    core::string m_AdsId;
    bool m_TrackingEnabled;
    core::string m_Error;
    ListenerNode* m_First;
    ListenerNode* m_Last;
    Mutex m_Lock;
};

// Null before the init pass and after the clean-up pass.
AdsIdHandler* GetAdsIdHandler();

struct ApplicationInfo
{
    ApplicationInfo();

    core::string text0;
    core::string text1;
    // The application's version.
    core::string version;
    core::string installerName;
    int32_t value0;
    int32_t value1;
};

// Null before the init pass and after the clean-up pass.
ApplicationInfo* GetApplicationInfo();
