/*
 * Turns a game web request into an engine request, starts it and hands the outcome to the caller's
 * Done. Send builds the request with MakeEngineRequest; a failed or aborted start is answered
 * before Send returns, and otherwise the operation's completion handler answers through
 * ResponseOf. An engine request that was made is disposed of before Done is called, so Done gets a
 * plain copy of the outcome.
 */
#include "game/services/web/EngineWebTransport.h"

#include <cstring>
#include <memory>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/VezozWebRequest/VezozWebRequest.h"
#include "managed/engine/VezozWebRequest/WWWForm.h"

namespace Game
{
    namespace
    {
        namespace net = VezozEngine::Networking;

        mrt::Ref<mrt::Array<uint8_t>> EngineBytes(const std::string& bytes)
        {
            mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)bytes.size());
            if (!bytes.empty())
                std::memcpy(array->Data(), bytes.data(), bytes.size());
            return array;
        }

        mrt::Ref<net::VezozWebRequest> MakeEngineRequest(const WebRequest& request)
        {
            mrt::Ref<net::VezozWebRequest> made;
            // Every method other than GET goes out as a form POST, whatever its name.
            if (request.method == "GET")
                made = net::VezozWebRequest::Get(mrt::Str(request.url));
            else
            {
                const mrt::Ref<VezozEngine::WWWForm> form = mrt::New<VezozEngine::WWWForm>();
                for (const WebFormField& field : request.form)
                {
                    // An empty content type is passed as null, which marks it as not given rather
                    // than as an empty text.
                    if (field.isFile)
                        form->AddBinaryData(mrt::Str(field.name), EngineBytes(field.value), mrt::Str(field.fileName),
                                            field.contentType.empty() ? nullptr : mrt::Str(field.contentType));
                    else
                        form->AddField(mrt::Str(field.name), mrt::Str(field.value));
                }
                made = net::VezozWebRequest::Post(mrt::Str(request.url), form);
            }
            if (!request.headerName.empty())
                made->SetRequestHeader(mrt::Str(request.headerName), mrt::Str(request.headerValue));
            return made;
        }

        // Copies everything out of the request, because the caller disposes of it straight
        // afterwards.
        WebResponse ResponseOf(net::VezozWebRequest& request)
        {
            WebResponse response;
            response.status = request.get_responseCode();
            response.networkError = request.get_isNetworkError();
            response.httpError = request.get_isHttpError();
            if (const mrt::Ref<mrt::String> error = request.get_error())
                response.error = mrt::ToUtf8(error);
            if (const mrt::Ref<net::DownloadHandler> handler = request.get_downloadHandler())
            {
                // Set by the handler's presence alone, so an answer with no data still counts as
                // having a body, an empty one.
                response.hasBody = true;
                if (const mrt::Ref<mrt::Array<uint8_t>> data = handler->get_data())
                    response.body.assign(static_cast<const char*>(data->Data()), (size_t)data->LongLength());
            }
            return response;
        }
    }

    void EngineWebTransport::Send(const WebRequest& request, Done done)
    {
        mrt::Ref<net::VezozWebRequest> engineRequest;
        mrt::Ref<net::VezozWebRequestAsyncOperation> operation;
        try
        {
            engineRequest = MakeEngineRequest(request);
            operation = engineRequest->SendWebRequest();
        }
        catch (const mrt::Exception::Throwable& e)
        {
            // Null when building the request was what failed; set when starting it failed.
            if (engineRequest)
                engineRequest->Dispose();
            if (done)
                done(WebResponse::NetworkError(mrt::ToUtf8(e.Get()->GetMessage())));
            return;
        }
        if (!operation)
        {
            // An aborted start.
            engineRequest->Dispose();
            if (done)
                done(WebResponse::NetworkError(mrt::ToUtf8(net::VezozWebRequest::ErrorText(net::VezozWebRequest::kErrorAborted))));
            return;
        }
        // The operation holds the request until its completion has run; the
        // handler lets go of both.
        auto answer = std::make_shared<Done>(std::move(done));
        // The handler captures the callback but not the transport, so it does not depend on the
        // transport still existing.
        operation->add_onCompleted(VezozEngine::AsyncOperation::CompletedHandler::FromCallable([answer](mrt::Ref<VezozEngine::AsyncOperation> finished) {
            // The cast holds because this handler is attached only to the operation SendWebRequest
            // returned.
            auto* web = static_cast<net::VezozWebRequestAsyncOperation*>(finished.Get());
            const mrt::Ref<net::VezozWebRequest> engineRequest = web->get_webRequest();
            const WebResponse response = ResponseOf(*engineRequest);
            engineRequest->Dispose();
            web->webRequest = nullptr;
            // Runs after the clean-up, so a callback that sends again finds this request already
            // disposed of.
            if (*answer)
                (*answer)(response);
        }));
    }

    void RegisterEngineWebTransportClasses(mrt::Assembly& assembly)
    {
        assembly.Register<EngineWebTransport>("Game", "EngineWebTransport");
    }
}
