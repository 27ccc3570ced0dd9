#pragma once

// The managed classes and methods of "VezozEngine.VezozAnalyticsModule.dll"
// that the analytics code calls, looked up by name once and read by position
// afterwards, with the typed invokers the engine calls them through.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct VezozAnalyticsScriptingClasses
{
    ScriptingClassPtr analyticsSessionInfo;
    ScriptingMethodPtr analyticsSessionInfo_CallSessionStateChanged;
    ScriptingClassPtr analyticsSessionState;
    ScriptingClassPtr continuousEvent;
    ScriptingMethodPtr remoteConfigSettings_RemoteConfigSettingsUpdated;
    ScriptingMethodPtr remoteSettings_RemoteSettingsBeforeFetchFromServer;
    ScriptingMethodPtr remoteSettings_RemoteSettingsUpdateCompleted;
    ScriptingMethodPtr remoteSettings_RemoteSettingsUpdated;
};
static_assert(sizeof(VezozAnalyticsScriptingClasses) == 8 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
VezozAnalyticsScriptingClasses& GetVezozAnalyticsScriptingClasses();
// Every entry is reported when missing; without the module's assembly the
// table stays empty without a report.
void FillVezozAnalyticsScriptingClasses();
void ReleaseVezozAnalyticsScriptingClasses();

namespace Scripting
{
namespace VezozEngine
{
    namespace Analytics
    {
        namespace AnalyticsSessionInfoProxy
        {
            void CallSessionStateChanged(int32_t state, int64_t sessionId, int64_t elapsed, bool changed,
                                         ScriptingExceptionPtr* exception);
        }
    }
    namespace RemoteSettingsProxy
    {
        void RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception);
        void RemoteSettingsUpdateCompleted(bool fromServer, bool changed, int32_t response, ScriptingExceptionPtr* exception);
        void RemoteSettingsUpdated(bool fromServer, ScriptingExceptionPtr* exception);
    }
}
}
