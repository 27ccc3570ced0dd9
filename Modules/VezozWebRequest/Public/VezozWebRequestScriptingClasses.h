#pragma once

// The managed classes and methods of "VezozEngine.VezozWebRequestModule.dll"
// the module reaches, looked up by name once and read by position afterwards.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

struct VezozWebRequestScriptingClasses
{
    ScriptingMethodPtr certificateHandler_ValidateCertificateNative;
    ScriptingMethodPtr downloadHandler_ReceiveData;
    ScriptingMethodPtr downloadHandler_GetProgress;
    ScriptingMethodPtr downloadHandler_CompleteContent;
    ScriptingMethodPtr downloadHandler_ReceiveContentLength;
    ScriptingClassPtr vezozWebRequestAsyncOperation;
    ScriptingMethodPtr webRequestUtils_RedirectTo;
};
static_assert(sizeof(VezozWebRequestScriptingClasses) == 7 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
VezozWebRequestScriptingClasses& GetVezozWebRequestScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in
// order; the certificate check and the redirect rule are reported when
// missing. Without the module's assembly the table stays empty, unreported.
void FillVezozWebRequestScriptingClasses();
void ReleaseVezozWebRequestScriptingClasses();

namespace Scripting
{
namespace VezozEngineInternal
{
    namespace WebRequestUtilsProxy
    {
        // The URL to follow; false (and the exception in the slot) when
        // the rule is missing or threw.
        bool RedirectTo(const char* url, const char* target, core::string& answer, ScriptingExceptionPtr* exception);
    }
}
}
