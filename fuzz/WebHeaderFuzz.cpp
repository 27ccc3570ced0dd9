// Header names and values come from scripts and from servers, URLs from
// scripts and redirects: the input is split at NUL bytes into name, value
// pairs. Each pair goes through the checked request-header set and into a
// response record, whose headers then reach a buffer handler; every part is
// also tried as a URL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzParts.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/HeaderHelper.h"
#include "Modules/VezozWebRequest/Public/WebRequestTransport.h"

namespace
{
    void TryUrl(std::string_view part)
    {
        const core::string url(part.data(), part.size());
        // A local URL is "file://" and a path, perhaps after a local host.
        const core::string path = FileUrlToPath(url);
        if (IsLocalFileUrl(url.c_str()) && path.size() != url.size() - 7 && path.size() != url.size() - 16)
            std::abort();
        if (path.size() > url.size())
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    HeaderHelper request;
    StatusHelper response;
    while (!rest.empty())
    {
        const std::string_view name = FuzzParts::NextPart(rest);
        const std::string_view value = FuzzParts::NextPart(rest);
        TryUrl(name);
        const int32_t result = SetRequestHeader(request, name.data(), name.size(), value.data(), value.size());
        if (result != 0 && result != 32 && result != 33 && result != 34)
            std::abort();
        if (result == 0)
        {
            const HeaderEntry* entry = request.Find(name.data(), name.size());
            if (entry == nullptr || std::string_view(entry->value.c_str(), entry->value.size()) != value)
                std::abort();
        }
        response.GetHeaders().Set(name.data(), name.size(), value.data(), value.size(), false);
        (void)DownloadHandler::ParseContentLength(value.data(), value.size());
    }
    (void)response.IsFollowedRedirect();

    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create(nullptr);
    handler->OnHeaders(response.GetHeaders());
    const core::string* type = response.GetHeaders().GetValue("Content-Type");
    if (type != nullptr && !(*type == handler->GetContentType()))
        std::abort();
    handler->Release();
    return 0;
}
