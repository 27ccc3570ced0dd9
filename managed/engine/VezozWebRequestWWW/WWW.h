#pragma once

// VezozEngine.WWW, the older one-object download: a thin front of one web
// request, started when the object is made, yielded by a coroutine until it
// is done, then read as text or a texture.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Scripting/CustomYieldInstruction.h"
#include "managed/engine/VezozWebRequest/VezozWebRequest.h"

namespace VezozEngine
{
    inline constexpr const char* kVezozWebRequestWWWModuleAssembly = "VezozEngine.VezozWebRequestWWWModule.dll";

    class WWW final : public CustomYieldInstruction
    {
        MRT_CLASS(WWW, CustomYieldInstruction)
    public:
        using Headers = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;

        explicit WWW(const mrt::Ref<mrt::String>& url);
        WWW(const mrt::Ref<mrt::String>& url, const mrt::Ref<WWWForm>& form);
        WWW(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::Array<uint8_t>>& postData);
        // GET without post bytes; a null dictionary raises the null-reference
        // error before the request is sent.
        WWW(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::Array<uint8_t>>& postData, const mrt::Ref<Headers>& headers);
        ~WWW() override { Dispose(); }

        bool get_keepWaiting() override;
        bool get_isDone();
        mrt::Ref<mrt::String> get_url();
        // Null while running and without an error; a network error before an
        // HTTP status of 400 or more.
        mrt::Ref<mrt::String> get_error();
        // The body's text also for an HTTP error status; "" while a web
        // download still runs (with an error logged), after a network error
        // or without a handler.
        mrt::Ref<mrt::String> get_text();
        mrt::Ref<Texture2D> get_texture() { return CreateTextureFromDownloadedData(false); }
        void Dispose();

        static mrt::Ref<mrt::String> EscapeURL(const mrt::Ref<mrt::String>& s);
        static mrt::Ref<mrt::String> EscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e);
        static mrt::Ref<mrt::String> UnEscapeURL(const mrt::Ref<mrt::String>& s);
        static mrt::Ref<mrt::String> UnEscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e);

        static void Bind(mrt::ClassBuilder<WWW>& c);

    private:
        // A file download is waited for here; a web one only logs.
        bool WaitUntilDoneIfPossible();
        mrt::Ref<Texture2D> CreateTextureFromDownloadedData(bool markNonReadable);
        Networking::VezozWebRequest& Request();

        mrt::Ref<Networking::VezozWebRequest> request;
    };

    void RegisterVezozWebRequestWWWModuleClasses(mrt::Assembly& assembly);
} // namespace VezozEngine
