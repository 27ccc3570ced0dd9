#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"

#include <cstring>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kWebRequestAssembly[] = "VezozEngine.VezozWebRequestModule.dll";
    const char kNetworking[] = "VezozEngine.Networking";

    VezozWebRequestScriptingClasses* s_WebRequestClasses = nullptr;

    ScriptingMethodPtr Optional(const char* klass, const char* method)
    {
        return FindScriptingMethod(kWebRequestAssembly, kNetworking, klass, method);
    }

    void LookUp(VezozWebRequestScriptingClasses& table)
    {
        table.certificateHandler_ValidateCertificateNative =
            FindScriptingMethodOrReport(kWebRequestAssembly, kNetworking, "CertificateHandler", "ValidateCertificateNative");
        table.downloadHandler_ReceiveData = Optional("DownloadHandler", "ReceiveData");
        table.downloadHandler_GetProgress = Optional("DownloadHandler", "GetProgress");
        table.downloadHandler_CompleteContent = Optional("DownloadHandler", "CompleteContent");
        table.downloadHandler_ReceiveContentLength = Optional("DownloadHandler", "ReceiveContentLength");
        table.vezozWebRequestAsyncOperation =
            FindScriptingClass(kWebRequestAssembly, kNetworking, "VezozWebRequestAsyncOperation");
        table.webRequestUtils_RedirectTo =
            FindScriptingMethodOrReport(kWebRequestAssembly, "VezozEngineInternal", "WebRequestUtils", "RedirectTo");
    }
}

void FillVezozWebRequestScriptingClasses()
{
    VezozWebRequestScriptingClasses* previous = s_WebRequestClasses;
    auto* table = static_cast<VezozWebRequestScriptingClasses*>(
        AllocateWithLabel(sizeof(VezozWebRequestScriptingClasses), kMemScriptManager, 8));
    std::memset(static_cast<void*>(table), 0, sizeof(VezozWebRequestScriptingClasses));
    s_WebRequestClasses = table;
    if (ScriptingAssemblyIsLoaded(kWebRequestAssembly))
        LookUp(*table);
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseVezozWebRequestScriptingClasses()
{
    if (s_WebRequestClasses != nullptr)
        FreeWithLabel(s_WebRequestClasses, kMemScriptManager);
    s_WebRequestClasses = nullptr;
}

VezozWebRequestScriptingClasses& GetVezozWebRequestScriptingClasses()
{
    if (s_WebRequestClasses == nullptr)
    {
        FillVezozWebRequestScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillVezozWebRequestScriptingClasses, &ReleaseVezozWebRequestScriptingClasses);
    }
    return *s_WebRequestClasses;
}

namespace Scripting
{
namespace VezozEngineInternal
{
    bool WebRequestUtilsProxy::RedirectTo(const char* url, const char* target, core::string& answer,
                                          ScriptingExceptionPtr* exception)
    {
        ScriptingMethodPtr method = GetVezozWebRequestScriptingClasses().webRequestUtils_RedirectTo;
        if (method == nullptr)
        {
            *exception = mrt::New<mrt::MissingMethodException>(
                std::string_view("VezozEngineInternal.WebRequestUtils::RedirectTo"));
            return false;
        }
        ScriptingInvocation invocation(method);
        invocation.logException = false;
        invocation.AddString(url);
        invocation.AddString(target);
        ScriptingStringPtr result = invocation.InvokeString(exception);
        if (*exception != nullptr || result == nullptr)
            return false;
        const std::string utf8 = result->ToUtf8();
        answer.assign(utf8.data(), utf8.size());
        return true;
    }
}
}
