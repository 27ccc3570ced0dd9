#pragma once

// The bridge that keeps one section of the analytics configuration (the
// analytics core's "prefs", or a script's own key) for managed code: it
// listens under its key, keeps the section when it is an object, and tells
// the managed side on the main thread when the section was refreshed, when a
// fetch is about to start and when a fetch completed.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class AnalyticsConfigHandler;
class JsonReadVisitor;
struct ConfigStoreValue;

class RemoteSettings
{
public:
    typedef void (*UpdateFunction)(RemoteSettings& settings);

    // refreshOnly: the fetch and completion notices stay unconnected.
    RemoteSettings(const core::string& key, UpdateFunction onUpdate, bool refreshOnly);
    ~RemoteSettings();

    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;

    // Ignored without a handler or when one is attached already.
    void Attach(AnalyticsConfigHandler* handler);
    void Detach();
    // Looks the key's section up again (the caller holds the store lock).
    void Refresh();

    bool IsAttached() const { return m_Handler != nullptr; }
    const core::string& GetKey() const { return m_Key; }
    // Read under the handler's store lock: the store changes with each document.
    const ConfigStoreValue* GetSection() const { return m_Section; }
    AnalyticsConfigHandler* GetHandler() const { return m_Handler; }
    bool GetFromServer() const { return m_FromServer != 0; }
    bool GetSettingsChanged() const { return m_SettingsChanged != 0; }
    int32_t GetServerResponse() const { return m_ServerResponse; }
    bool GetCompletedFromServer() const { return m_CompletedFromServer != 0; }

    // The "prefs" update: raises RemoteSettingsUpdated.
    static void RaisePrefsUpdated(RemoteSettings& settings);

private:
    static void OnKeyListener(void* self, const core::string& key, JsonReadVisitor& reader, bool fromServer, bool present);
    static void OnBeforeFetch(void* self);
    static void OnUpdateCompleted(void* self, bool fromServer, bool changed, int32_t response);
    static void RunUpdateOnMainThread(void* self);
    static void RunCompletedOnMainThread(void* self);

    const ConfigStoreValue* m_Section = nullptr;
    core::string m_Key;
    UpdateFunction m_OnUpdate;
    bool m_RefreshOnly;
    AnalyticsConfigHandler* m_Handler = nullptr;
    uint8_t m_FromServer = 0;
    uint8_t m_SettingsChanged = 0;
    int32_t m_ServerResponse = 0;
    int32_t m_CompletedFromServer = 0;
};
