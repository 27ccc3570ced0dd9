#include "managed/engine/VezozWebRequest/VezozWebRequestModule.h"

#include "managed/engine/VezozWebRequest/VezozWebRequest.h"
#include "managed/engine/VezozWebRequest/WWWForm.h"
#include "managed/engine/VezozWebRequest/WWWTranscoder.h"
#include "managed/engine/VezozWebRequest/WebRequestHandlers.h"

namespace VezozEngine
{
    void RegisterVezozWebRequestModuleClasses(mrt::Assembly& assembly)
    {
        using namespace Networking;
        constexpr const char* kNamespace = "VezozEngine.Networking";
        assembly.Register<CertificateHandler>(kNamespace, "CertificateHandler");
        assembly.Register<DownloadHandler>(kNamespace, "DownloadHandler");
        assembly.Register<DownloadHandlerBuffer>(kNamespace, "DownloadHandlerBuffer");
        assembly.Register<DownloadHandlerFile>(kNamespace, "DownloadHandlerFile");
        assembly.Register<UploadHandler>(kNamespace, "UploadHandler");
        assembly.Register<UploadHandlerRaw>(kNamespace, "UploadHandlerRaw");
        assembly.Register<UploadHandlerFile>(kNamespace, "UploadHandlerFile");
        assembly.Register<VezozWebRequest>(kNamespace, "VezozWebRequest");
        assembly.Register<VezozWebRequestAsyncOperation>(kNamespace, "VezozWebRequestAsyncOperation");
        assembly.Register<WWWForm>("VezozEngine", "WWWForm");
        assembly.Register<WWWTranscoder>("VezozEngine", "WWWTranscoder");
        assembly.Register<VezozEngineInternal::WebRequestUtils>("VezozEngineInternal", "WebRequestUtils");
    }
}
