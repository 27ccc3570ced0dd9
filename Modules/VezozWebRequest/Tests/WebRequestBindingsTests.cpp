#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "WebRequestTestSupport.h"

// Must be defined before InternalCallBindings.h is included, since it names the list of calls for
// that header.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozWebRequestModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // A managed wrapper: the native address in its first field.
    class NativeWrapper final : public mrt::Object
    {
        MRT_CLASS(NativeWrapper, mrt::Object)
    public:
        // Keep this the first field and bound as "m_Ptr". The tests also write it directly, and
        // null stands for a native object that is already gone.
        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<NativeWrapper>& c) { c.Field("m_Ptr", &NativeWrapper::m_Ptr); }
    };

    // The module's managed classes as far as its class table looks them up.
    class AsyncOperationStandIn final : public mrt::Object
    {
        MRT_CLASS(AsyncOperationStandIn, mrt::Object)
    public:
        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<AsyncOperationStandIn>& c) { c.Field("m_Ptr", &AsyncOperationStandIn::m_Ptr); }
    };
    class CertificateHandlerStandIn final : public mrt::Object
    {
        MRT_CLASS(CertificateHandlerStandIn, mrt::Object)
    public:
        // The class table looks methods up by name, so what counts here is the bound name and
        // signature, while the result is a mere placeholder.
        static bool ValidateCertificateNative(mrt::Ref<mrt::Array<uint8_t>>) { return false; }
        static void Bind(mrt::ClassBuilder<CertificateHandlerStandIn>& c)
        {
            c.Method("ValidateCertificateNative", &CertificateHandlerStandIn::ValidateCertificateNative);
        }
    };
    class DownloadHandlerStandIn final : public mrt::Object
    {
        MRT_CLASS(DownloadHandlerStandIn, mrt::Object)
    public:
        // Four methods are bound here because the table test expects an entry for each; their
        // bodies do no work.
        static bool ReceiveData(mrt::Ref<mrt::Array<uint8_t>>, int32_t) { return true; }
        static float GetProgress() { return 0.0f; }
        static void CompleteContent() {}
        static void ReceiveContentLength(int32_t) {}
        static void Bind(mrt::ClassBuilder<DownloadHandlerStandIn>& c)
        {
            c.Method("ReceiveData", &DownloadHandlerStandIn::ReceiveData);
            c.Method("GetProgress", &DownloadHandlerStandIn::GetProgress);
            c.Method("CompleteContent", &DownloadHandlerStandIn::CompleteContent);
            c.Method("ReceiveContentLength", &DownloadHandlerStandIn::ReceiveContentLength);
        }
    };

    // A module assembly lacking the redirect rule and the download
    // handler's methods.
    class PartialDownloadHandler final : public mrt::Object
    {
        MRT_CLASS(PartialDownloadHandler, mrt::Object)
    public:
        // Binds nothing, so the class itself is found while a lookup of ReceiveData on it gives
        // null.
        static void Bind(mrt::ClassBuilder<PartialDownloadHandler>&) {}
    };
    class PartialCertificateHandler final : public mrt::Object
    {
        MRT_CLASS(PartialCertificateHandler, mrt::Object)
    public:
        // Present on purpose: it shows that a lookup still succeeds in an assembly where others
        // fail.
        static bool ValidateCertificateNative(mrt::Ref<mrt::Array<uint8_t>>) { return false; }
        static void Bind(mrt::ClassBuilder<PartialCertificateHandler>& c)
        {
            c.Method("ValidateCertificateNative", &PartialCertificateHandler::ValidateCertificateNative);
        }
    };

    // Can be called any number of times. Classes are registered on the first call, but the full
    // module assembly is listed again on each one.
    void RegisterModuleStandIns()
    {
        // The initializer of a function-local static runs once per process, which keeps the
        // classes from being registered a second time.
        static bool s_Registered = [] {
            mrt::Assembly& module = mrt::Registry::Get().AddAssembly("VezozEngine.VezozWebRequestModule.dll");
            module.Register<AsyncOperationStandIn>("VezozEngine.Networking", "VezozWebRequestAsyncOperation");
            module.Register<CertificateHandlerStandIn>("VezozEngine.Networking", "CertificateHandler");
            module.Register<DownloadHandlerStandIn>("VezozEngine.Networking", "DownloadHandler");
            mrt::Registry::Get().AddAssembly("WebRequestBindingsTests.dll").Register<NativeWrapper>("Tests", "NativeWrapper");
            return true;
        }();
        (void)s_Registered;
        webrequesttest::RegisterRedirectRule();
    }

    // The wrapper does not own the native object, so a test that creates one also releases it
    // through the bindings. Registration comes first because mrt::New needs the NativeWrapper
    // class.
    mrt::Ref<NativeWrapper> Wrap(void* native)
    {
        RegisterModuleStandIns();
        mrt::Ref<NativeWrapper> wrapper = mrt::New<NativeWrapper>();
        wrapper->m_Ptr = native;
        return wrapper;
    }

    using ErrorRecorder = webrequesttest::LogRecorder;

    // The managed exception's class name and message, or "" when none.
    std::string Raised(const std::function<void()>& call)
    {
        try
        {
            // Bindings run inside the try, so a call that raises ends here and whatever the lambda
            // would have assigned keeps its old value.
            call();
        }
        catch (const mrt::ArgumentNullException::Throwable& e)
        {
            // Gives the parameter's name instead of the message, so a null receiver reads
            // "ArgumentNullException _vezoz_self".
            return "ArgumentNullException " + mrt::ToUtf8(e.Get()->GetParamName());
        }
        catch (const mrt::NullReferenceException::Throwable& e)
        {
            return "NullReferenceException " + mrt::ToUtf8(e.Get()->GetMessage());
        }
        catch (const mrt::InvalidOperationException::Throwable& e)
        {
            return "InvalidOperationException " + mrt::ToUtf8(e.Get()->GetMessage());
        }
        // Reached only when the call returned normally. An exception matching none of the three
        // handlers leaves this function, so it can't be mistaken for success.
        return "";
    }
} // namespace

// Looks calls up by the full "Namespace.Class::Method" text, where a property getter keeps its
// get_ prefix. A renamed or dropped registration shows up as a null pointer.
TEST(WebRequestBindings, EveryInternalCallIsRegisteredUnderItsName)
{
    const char* names[] = {
        "VezozEngine.Networking.CertificateHandler::Release",
        "VezozEngine.Networking.DownloadHandler::Release",
        "VezozEngine.Networking.DownloadHandler::GetContentType",
        "VezozEngine.Networking.DownloadHandler::InternalGetByteArray",
        "VezozEngine.Networking.DownloadHandlerBuffer::Create",
        "VezozEngine.Networking.VezozWebRequest::GetWebErrorString",
        "VezozEngine.Networking.VezozWebRequest::GetHTTPStatusString",
        "VezozEngine.Networking.VezozWebRequest::Create",
        "VezozEngine.Networking.VezozWebRequest::Release",
        "VezozEngine.Networking.VezozWebRequest::BeginWebRequest",
        "VezozEngine.Networking.VezozWebRequest::Abort",
        "VezozEngine.Networking.VezozWebRequest::SetMethod",
        "VezozEngine.Networking.VezozWebRequest::SetCustomMethod",
        "VezozEngine.Networking.VezozWebRequest::GetError",
        "VezozEngine.Networking.VezozWebRequest::GetErrorDetail",
        "VezozEngine.Networking.VezozWebRequest::GetUrl",
        "VezozEngine.Networking.VezozWebRequest::SetUrl",
        "VezozEngine.Networking.VezozWebRequest::get_responseCode",
        "VezozEngine.Networking.VezozWebRequest::get_isModifiable",
        "VezozEngine.Networking.VezozWebRequest::get_isDone",
        "VezozEngine.Networking.VezozWebRequest::get_isNetworkError",
        "VezozEngine.Networking.VezozWebRequest::get_isHttpError",
        "VezozEngine.Networking.VezozWebRequest::SetChunked",
        "VezozEngine.Networking.VezozWebRequest::InternalSetRequestHeader",
        "VezozEngine.Networking.VezozWebRequest::SetUploadHandler",
        "VezozEngine.Networking.VezozWebRequest::SetDownloadHandler",
        "VezozEngine.Networking.UploadHandler::Release",
        "VezozEngine.Networking.UploadHandler::InternalSetContentType",
        "VezozEngine.Networking.UploadHandlerRaw::Create",
    };
    // EXPECT instead of ASSERT lets one run report all missing names, each printed with its
    // failure.
    for (const char* name : names)
        EXPECT_NE(nullptr, mrt::FindInternalCall(name)) << name;
}

// Covers two kinds of missing receiver: a null wrapper, and a wrapper whose m_Ptr is null. Both
// have to raise the same managed exception.
TEST(WebRequestBindings, ReceiversThatAreGoneRaise)
{
    mrt::Ref<NativeWrapper> gone = Wrap(nullptr);
    // Each string from mrt::Str is a temporary that lives until the end of its full expression, so
    // the raw pointer from Get() stays valid during the call.
    const std::function<void()> calls[] = {
        [&] { VezozWebRequestBindings::Release(gone.Get()); },
        [&] { VezozWebRequestBindings::BeginWebRequest(gone.Get()); },
        [&] { VezozWebRequestBindings::SetUrl(gone.Get(), mrt::Str("http://127.0.0.1/").Get()); },
        [&] { VezozWebRequestBindings::get_isDone(gone.Get()); },
        [&] { VezozWebRequestBindings::SetDownloadHandler(nullptr, nullptr); },
        [&] { DownloadHandlerBindings::GetContentType(gone.Get()); },
        [&] { UploadHandlerBindings::InternalSetContentType(gone.Get(), nullptr); },
        [&] { CertificateHandlerBindings::Release(nullptr); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("ArgumentNullException _vezoz_self", Raised(call));
    // InternalGetByteArray differs from the calls above: it raises a NullReferenceException with
    // its own message, for a null m_Ptr and, below, for a null wrapper.
    EXPECT_EQ("NullReferenceException DownloadHandler has already been destroyed",
              Raised([&] { DownloadHandlerBindings::InternalGetByteArray(gone.Get()); }));
    EXPECT_EQ("NullReferenceException DownloadHandler has already been destroyed",
              Raised([&] { DownloadHandlerBindings::InternalGetByteArray(nullptr); }));
}

// Walks one request through its setters and getters without sending it. A setter returns 0 on
// success and an error number otherwise.
TEST(WebRequestBindings, RequestCallsReachTheRequest)
{
    mrt::Ref<NativeWrapper> request = Wrap(VezozWebRequestBindings::Create());
    // ASSERT stops the test here, because everything below works on this native request.
    ASSERT_NE(nullptr, request->m_Ptr);
    EXPECT_EQ(0, VezozWebRequestBindings::SetUrl(request.Get(), mrt::Str("http://127.0.0.1:1/a").Get()));
    EXPECT_EQ("http://127.0.0.1:1/a", mrt::ToUtf8(VezozWebRequestBindings::GetUrl(request.Get())));
    // Method number 7 is refused with error 36. The refusal doesn't spoil the request, as the
    // custom method set next is accepted.
    EXPECT_EQ(36, VezozWebRequestBindings::SetMethod(request.Get(), 7));
    EXPECT_EQ(0, VezozWebRequestBindings::SetCustomMethod(request.Get(), mrt::Str("PATCH").Get()));
    // Nothing has been sent, so there is no response code yet and the request can still be
    // changed.
    EXPECT_EQ(0, VezozWebRequestBindings::get_responseCode(request.Get()));
    EXPECT_TRUE(VezozWebRequestBindings::get_isModifiable(request.Get()));
    EXPECT_EQ(0, VezozWebRequestBindings::InternalSetRequestHeader(request.Get(), mrt::Str("X-A").Get(), mrt::Str("b").Get()));
    // A well-formed header can still be refused by name: X-A above returns 0, Connection returns
    // 34.
    EXPECT_EQ(34, VezozWebRequestBindings::InternalSetRequestHeader(request.Get(), mrt::Str("Connection").Get(),
                                                                    mrt::Str("close").Get()));

    // Done in two steps because Create takes the managed wrapper as its argument, so the wrapper
    // has to exist before the native handler.
    mrt::Ref<NativeWrapper> buffer = Wrap(nullptr);
    buffer->m_Ptr = DownloadHandlerBufferBindings::Create(buffer.Get());
    EXPECT_EQ(0, VezozWebRequestBindings::SetDownloadHandler(request.Get(), buffer.Get()));
    // Setting the handler that is already set must succeed as well, not count as an error.
    EXPECT_EQ(0, VezozWebRequestBindings::SetDownloadHandler(request.Get(), buffer.Get()));
    // No data has arrived, and both a null array and an empty one are accepted as the answer.
    mrt::Ref<mrt::Array<uint8_t>> none = DownloadHandlerBindings::InternalGetByteArray(buffer.Get());
    EXPECT_TRUE(none == nullptr || none->LongLength() == 0);
    // The handler's wrapper is released while the handler is still set on the request, so this
    // order is exercised too.
    DownloadHandlerBindings::Release(buffer.Get());
    VezozWebRequestBindings::Release(request.Get());
}

// Error numbers 0 and 39 have no text and give a null string, not an empty one; 14 and HTTP status
// 404 show that known numbers are translated.
TEST(WebRequestBindings, ErrorAndStatusTexts)
{
    EXPECT_EQ(nullptr, VezozWebRequestBindings::GetWebErrorString(0));
    EXPECT_EQ(nullptr, VezozWebRequestBindings::GetWebErrorString(39));
    EXPECT_EQ("Request timeout", mrt::ToUtf8(VezozWebRequestBindings::GetWebErrorString(14)));
    EXPECT_EQ("Not Found", mrt::ToUtf8(VezozWebRequestBindings::GetHTTPStatusString(404)));
}

// Follows a request that is begun twice, then one aborted before it is begun. The first raises on
// the second call, the other quietly returns null.
TEST(WebRequestBindings, BeginWebRequestOnceThenRefuses)
{
    mrt::Ref<NativeWrapper> request = Wrap(VezozWebRequestBindings::Create());
    VezozWebRequestBindings::SetUrl(request.Get(), mrt::Str("http://127.0.0.1:1/a").Get());
    mrt::Ref<mrt::Object> operation;
    EXPECT_EQ("", Raised([&] { operation = VezozWebRequestBindings::BeginWebRequest(request.Get()); }));
    ASSERT_NE(nullptr, operation);
    // The returned operation is a managed object; its native counterpart is read from the cached
    // pointer and must point back to the same request.
    auto* native = static_cast<VezozWebRequestAsyncOperation*>(ScriptingObjectGetCachedPtr(operation.Get()));
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(request->m_Ptr, native->GetRequest());
    EXPECT_EQ("InvalidOperationException VezozWebRequest has already been sent; cannot begin sending the request again",
              Raised([&] { VezozWebRequestBindings::BeginWebRequest(request.Get()); }));
    VezozWebRequestBindings::Abort(request.Get());
    VezozWebRequestBindings::Release(request.Get());
    // The operation is released separately from the request, through the pointer fetched earlier,
    // and last because it refers to the request.
    native->Release();

    mrt::Ref<NativeWrapper> aborted = Wrap(VezozWebRequestBindings::Create());
    VezozWebRequestBindings::SetUrl(aborted.Get(), mrt::Str("http://127.0.0.1:1/a").Get());
    VezozWebRequestBindings::Abort(aborted.Get());
    EXPECT_EQ("", Raised([&] { operation = VezozWebRequestBindings::BeginWebRequest(aborted.Get()); }));
    // The variable still held the first request's operation before this call, so null proves that
    // BeginWebRequest returned it.
    EXPECT_EQ(nullptr, operation);
    VezozWebRequestBindings::Release(aborted.Get());
}

TEST(WebRequestBindings, WithoutTheOperationClassNothingIsSent)
{
    mrt::Ref<NativeWrapper> request = Wrap(VezozWebRequestBindings::Create());
    VezozWebRequestBindings::SetUrl(request.Get(), mrt::Str("http://127.0.0.1:1/a").Get());
    // A reference into the shared table, so assigning to it changes what BeginWebRequest sees.
    // Wrap has already filled the table by now.
    ScriptingClassPtr& operationClass = GetVezozWebRequestScriptingClasses().vezozWebRequestAsyncOperation;
    const ScriptingClassPtr kept = operationClass;
    operationClass = nullptr;
    mrt::Ref<mrt::Object> operation;
    EXPECT_EQ("", Raised([&] { operation = VezozWebRequestBindings::BeginWebRequest(request.Get()); }));
    // Restored before any check runs, so a failing assertion can't leave the table without its
    // class.
    operationClass = kept;
    EXPECT_EQ(nullptr, operation);
    // Not in flight: it can still be changed, and sent once the class is there.
    EXPECT_TRUE(VezozWebRequestBindings::get_isModifiable(request.Get()));
    EXPECT_FALSE(VezozWebRequestBindings::get_isDone(request.Get()));
    // The same request is begun again. No exception here shows that the failed attempt did not
    // mark it as sent.
    EXPECT_EQ("", Raised([&] { operation = VezozWebRequestBindings::BeginWebRequest(request.Get()); }));
    ASSERT_NE(nullptr, operation);
    VezozWebRequestBindings::Abort(request.Get());
    VezozWebRequestBindings::Release(request.Get());
    static_cast<VezozWebRequestAsyncOperation*>(ScriptingObjectGetCachedPtr(operation.Get()))->Release();
}

TEST(WebRequestBindings, ClassTableFillsQuietlyAndLooksUpAgainAfterCleanUp)
{
    RegisterModuleStandIns();
    // Created after the registration, so it records only what the explicit fill below logs.
    ErrorRecorder log;
    FillVezozWebRequestScriptingClasses();
    const VezozWebRequestScriptingClasses& table = GetVezozWebRequestScriptingClasses();
    // Reads the table as a plain array of pointers, which relies on its entries being
    // pointer-sized and adjacent.
    const void* const* entries = reinterpret_cast<const void* const*>(&table);
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(nullptr, entries[i]) << i;
    EXPECT_TRUE(log.messages.empty());
    ReleaseVezozWebRequestScriptingClasses();
    // The getter has to fill the released table again by itself; nothing here calls the fill
    // function a second time.
    EXPECT_NE(nullptr, GetVezozWebRequestScriptingClasses().webRequestUtils_RedirectTo);
}

TEST(WebRequestBindings, AModuleLackingTheRedirectRuleIsReportedOnce)
{
    RegisterModuleStandIns();
    // Static, so repeating the test in one process doesn't register the partial classes again.
    static mrt::Assembly& partial = [] () -> mrt::Assembly& {
        mrt::Assembly& a = mrt::Registry::Get().AddAssembly("WebRequestModuleWithoutRedirects.dll");
        a.Register<PartialDownloadHandler>("VezozEngine.Networking", "DownloadHandler");
        a.Register<PartialCertificateHandler>("VezozEngine.Networking", "CertificateHandler");
        return a;
    }();
    ErrorRecorder log;
    // Refills the class table at once from the partial assembly, which is why the recorder must
    // already exist.
    webrequesttest::ListModuleAssembly(&partial);
    const VezozWebRequestScriptingClasses& table = GetVezozWebRequestScriptingClasses();
    EXPECT_EQ(nullptr, table.webRequestUtils_RedirectTo);
    EXPECT_EQ(nullptr, table.downloadHandler_ReceiveData);
    EXPECT_NE(nullptr, table.certificateHandler_ValidateCertificateNative);
    // One message is expected although ReceiveData is missing as well, so only the redirect class
    // is reported. ASSERT guards the index into messages below.
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_NE(std::string::npos,
              log.messages[0].find("[VezozEngine.VezozWebRequestModule.dll]VezozEngineInternal.WebRequestUtils"))
        << log.messages[0];
    // Lists the full assembly again and refills the table, so later tests don't see the null
    // entries.
    webrequesttest::ListModuleAssembly(mrt::Registry::Get().FindAssembly("VezozEngine.VezozWebRequestModule.dll"));
}
