/*
 * Keeps a pointer to one section of the handler's store and passes the handler's notices on to
 * managed code. Attach registers the listeners and looks the section up at once; the key listener
 * looks it up again later. Update and completion calls are posted to the main-thread list and
 * check there that the bridge still lives, while the fetch notice calls managed code directly.
 * Detach, which the destructor also runs, undoes Attach.
 */
#include "Modules/VezozAnalytics/RemoteSettings/RemoteSettings.h"

#include <mutex>
#include <set>

#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"
#include "Modules/VezozAnalytics/VezozAnalyticsScriptingClasses.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

namespace
{
    // The bridges alive now: a main-thread call queued by one that is gone
    // by the time it runs does nothing.
    std::mutex& LiveRemoteSettingsLock()
    {
        static std::mutex s_Lock;
        return s_Lock;
    }
    std::set<const RemoteSettings*>& LiveRemoteSettings()
    {
        static std::set<const RemoteSettings*> s_Live;
        return s_Live;
    }
    bool IsRemoteSettingsAlive(const RemoteSettings* settings)
    {
        // Compares the address without reading the object, so a pointer to a destroyed bridge may
        // be passed in.
        std::lock_guard<std::mutex> lock(LiveRemoteSettingsLock());
        return LiveRemoteSettings().count(settings) != 0;
    }
    void PostToMainThread(JobFunc* function, void* userData)
    {
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->Enqueue(function, userData);
    }
}

RemoteSettings::RemoteSettings(const core::string& key, UpdateFunction onUpdate, bool refreshOnly)
    : m_Key(key), m_OnUpdate(onUpdate), m_RefreshOnly(refreshOnly)
{
    std::lock_guard<std::mutex> lock(LiveRemoteSettingsLock());
    LiveRemoteSettings().insert(this);
}

RemoteSettings::~RemoteSettings()
{
    Detach();
    std::lock_guard<std::mutex> lock(LiveRemoteSettingsLock());
    LiveRemoteSettings().erase(this);
}

void RemoteSettings::Attach(AnalyticsConfigHandler* handler)
{
    if (handler == nullptr || m_Handler != nullptr)
        return;
    // Held until Detach, because m_Section points into this handler's store.
    handler->Retain();
    m_Handler = handler;
    handler->GetListeners(m_Key).Register(&OnKeyListener, this);
    if (!m_RefreshOnly)
    {
        handler->GetFetchListeners().Register(&OnBeforeFetch, this);
        handler->GetCompletionListeners().Register(&OnUpdateCompleted, this);
    }
    // Picks up a section that was stored before the listeners were registered, without waiting for
    // the next document.
    std::lock_guard<std::recursive_mutex> lock(handler->GetStoreMutex());
    Refresh();
}

void RemoteSettings::Detach()
{
    if (m_Handler == nullptr)
        return;
    AnalyticsConfigHandler* handler = m_Handler;
    handler->GetListeners(m_Key).Unregister(&OnKeyListener, this);
    if (!m_RefreshOnly)
    {
        handler->GetFetchListeners().Unregister(&OnBeforeFetch, this);
        handler->GetCompletionListeners().Unregister(&OnUpdateCompleted, this);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(handler->GetStoreMutex());
        // Cleared under the store lock, since Refresh uses both fields while its caller holds that
        // lock.
        m_Section = nullptr;
        m_Handler = nullptr;
    }
    // Comes last and outside the locked block, as giving up the reference may destroy the handler
    // together with its mutex.
    handler->Release();
}

void RemoteSettings::Refresh()
{
    if (m_Handler == nullptr)
        return;
    m_Section = m_Handler->FindSection(m_Key);
    m_FromServer = m_Handler->IsFromServer() ? 1 : 0;
    // A null section means the key is absent or holds no object; no update is posted then.
    if (m_Section != nullptr && m_OnUpdate != nullptr)
        PostToMainThread(&RunUpdateOnMainThread, this);
}

void RemoteSettings::OnKeyListener(void* self, const core::string&, JsonReadVisitor&, bool, bool)
{
    static_cast<RemoteSettings*>(self)->Refresh();
}

void RemoteSettings::OnBeforeFetch(void*)
{
    Scripting::VezozEngine::RemoteSettingsProxy::RemoteSettingsBeforeFetchFromServer(nullptr);
}

void RemoteSettings::OnUpdateCompleted(void* self, bool fromServer, bool changed, int32_t response)
{
    RemoteSettings& settings = *static_cast<RemoteSettings*>(self);
    // The posted call carries just the bridge pointer, so the results wait in these fields. If two
    // completions are queued before the first call runs, both report the values of the later one.
    settings.m_CompletedFromServer = fromServer ? 1 : 0;
    settings.m_SettingsChanged = changed ? 1 : 0;
    settings.m_ServerResponse = response;
    PostToMainThread(&RunCompletedOnMainThread, self);
}

void RemoteSettings::RunUpdateOnMainThread(void* self)
{
    RemoteSettings* settings = static_cast<RemoteSettings*>(self);
    if (IsRemoteSettingsAlive(settings) && settings->m_OnUpdate != nullptr)
        settings->m_OnUpdate(*settings);
}

void RemoteSettings::RunCompletedOnMainThread(void* self)
{
    RemoteSettings* settings = static_cast<RemoteSettings*>(self);
    if (!IsRemoteSettingsAlive(settings))
        return;
    Scripting::VezozEngine::RemoteSettingsProxy::RemoteSettingsUpdateCompleted(
        settings->m_CompletedFromServer != 0, settings->m_SettingsChanged != 0, settings->m_ServerResponse, nullptr);
}

void RemoteSettings::RaisePrefsUpdated(RemoteSettings& settings)
{
    Scripting::VezozEngine::RemoteSettingsProxy::RemoteSettingsUpdated(settings.GetFromServer(), nullptr);
}
