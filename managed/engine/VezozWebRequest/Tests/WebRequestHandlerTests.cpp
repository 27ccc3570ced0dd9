/*
 * Exercises the managed download, upload and certificate handlers together with their native peers
 * inside a running engine. The ManagedHandlers fixture registers the bindings and installs the
 * connection before each test, then clears the connection factory afterwards. Download cases go
 * through Fetch, where a local HTTP server sends one reply, the native request delivers it to the
 * peer behind m_Ptr, and the test reads it back through the managed handler. The other tests build
 * handlers directly and look at peers, reference counts, exceptions and script overrides.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/VezozWebRequest/VezozWebRequestModule.h"
#include "managed/engine/VezozWebRequest/WebRequestHandlers.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace net = VezozEngine::Networking;

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        // The engine's assemblies hold the web-request modules.
        AddEngineAssemblies(options);
    }
    // Built during static initialisation, so the options hook is in place before the first test
    // runs.
    const EngineTestSetup s_Setup(&FillOptions);

    class ManagedHandlers : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first, because the steps below work on the engine's runtime
            // and its assembly registry.
            EngineTest::EngineFixture::SetUp();
            RegisterVezozWebRequestBindings();
            // The module assembly holds the real redirect rule.
            webrequesttest::ListModuleAssembly(mrt::Registry::Get().FindAssembly("VezozEngine.VezozWebRequestModule.dll"));
            IosShellInstallWWWConnection();
        }
        void TearDown() override
        {
            // Cleared before the base teardown, the reverse of the order in SetUp, so the next
            // fixture does not inherit this connection.
            SetShellConnectionFactory(nullptr);
            EngineTest::EngineFixture::TearDown();
        }

        // Fetches the server's one reply into the managed handler.
        bool Fetch(const std::string& contentType, const std::string& body, net::DownloadHandler* handler)
        {
            std::vector<std::pair<std::string, std::string>> headers;
            // An empty type sends no header at all, which is how the table covers a reply that
            // does not state its type.
            if (!contentType.empty())
                headers.emplace_back("Content-Type", contentType);
            // The reply function captures body and headers by reference. Both outlive the server,
            // as headers is declared before it and so destroyed after it.
            LocalHttpServer server([&](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, body, headers); });
            VezozWebRequest* request = VezozWebRequest::Create();
            request->SetUrl(core::string(server.Url("/body").c_str()));
            // The leading :: selects the native class, not the managed one of the same name in
            // net. The handler must have a peer, which the plain managed base class does not.
            request->SetDownloadHandler(static_cast<::DownloadHandler*>(handler->m_Ptr));
            // Send returns 0 when the request has started, and only then is there anything to wait
            // for. Keeping the result in a variable lets Release run on success and failure alike.
            const bool done = request->Send() == 0 && webrequesttest::WaitDone(request);
            request->Release();
            return done;
        }
    };

    // Turns the outcome into a string, so one comparison checks both the type and the text of an
    // exception. An empty result means nothing was thrown, ArgumentException is reported without
    // its message, and other exceptions pass through to the test.
    std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const mrt::NullReferenceException::Throwable& e)
        {
            return "NullReferenceException " + mrt::ToUtf8(e.Get()->GetMessage());
        }
        catch (const mrt::ArgumentException::Throwable&)
        {
            return "ArgumentException";
        }
        return "";
    }

    // A script's handler accepting certificates that start with a DER
    // sequence.
    class SequenceCertificateHandler final : public net::CertificateHandler
    {
        MRT_CLASS(SequenceCertificateHandler, net::CertificateHandler)
    public:
        // The order of the tests matters: null, then length, then the first byte, so a null or
        // empty array is refused without being indexed.
        bool ValidateCertificate(const mrt::Ref<mrt::Array<uint8_t>>& data) override { return data && data->Length() > 0 && (*data)[0] == 0x30; }
        // Adds nothing, because the override is reached by virtual dispatch from the base class's
        // ValidateCertificateNative.
        static void Bind(mrt::ClassBuilder<SequenceCertificateHandler>&) {}
    };

    mrt::Ref<mrt::Array<uint8_t>> ByteArray(const std::string& text)
    {
        mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)text.size());
        for (size_t i = 0; i < text.size(); ++i)
            (*array)[(int32_t)i] = (uint8_t)text[i];
        return array;
    }
}

TEST_F(ManagedHandlers, TextFollowsTheCharsetOfTheContentType)
{
    // The utf-16 body holds the bytes h, 0, i, 0, low byte first, and so gives two characters. In
    // the row that warns, the leftover quote makes the name unknown, and the text is still
    // decoded. The byte \xff is invalid UTF-8 and comes out as the replacement character, ef bf
    // bd. The last row shows that letter case, blanks and single quotes around the name do not
    // matter.
    struct Case
    {
        const char* contentType;
        std::string body;
        const char* text;
        bool warns;
    } cases[] = {
        {"text/html; charset=iso-8859-1; level=1", "caf\xe9", "caf\xc3\xa9", false},
        {"application/json; charset=\"utf-16\"", std::string("h\0i\0", 4), "hi", false},
        // The quotes go before the cut, so the name keeps its closing quote.
        {"text/plain; charset=\"utf-16\"; level=1", "ok", "ok", true},
        {"text/plain", "a\xff", "a\xef\xbf\xbd", false},
        {"", "plain", "plain", false},
        {"text/plain; CHARSET = 'US-ASCII' ", "abc", "abc", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contentType);
        const mrt::Ref<net::DownloadHandlerBuffer> handler = mrt::New<net::DownloadHandlerBuffer>();
        ASSERT_TRUE(Fetch(c.contentType, c.body, handler.Get()));
        // Discards what the fetch logged, so the count below covers get_text alone.
        TakeLog();
        EXPECT_EQ(c.text, mrt::ToUtf8(handler->get_text()));
        EXPECT_EQ(c.warns ? 1u : 0u, TakeLog().size());
        // The data stays as received, whatever the charset: the first row has 4 bytes although its
        // text takes 5 in UTF-8.
        EXPECT_EQ(c.body.size(), (size_t)handler->get_data()->Length());
    }
}

TEST_F(ManagedHandlers, BufferBeforeAnyBytesAndAfterDisposal)
{
    // The base class keeps nothing and has no peer to ask.
    const mrt::Ref<net::DownloadHandler> base = mrt::New<net::DownloadHandler>();
    // With no peer the data is a null reference, while the text is an empty string.
    EXPECT_FALSE(base->get_data());
    EXPECT_EQ("", mrt::ToUtf8(base->get_text()));
    base->Dispose();

    const mrt::Ref<net::DownloadHandlerBuffer> handler = mrt::New<net::DownloadHandlerBuffer>();
    ASSERT_NE(nullptr, handler->m_Ptr);
    EXPECT_EQ("", mrt::ToUtf8(handler->get_text()));
    // Unlike the base class, a buffer that has received nothing answers with an empty array, not
    // null.
    ASSERT_TRUE(handler->get_data());
    EXPECT_EQ(0, handler->get_data()->Length());

    handler->Dispose();
    EXPECT_EQ(nullptr, handler->m_Ptr);
    // Disposing twice must do nothing further, while reading after disposal raises an exception.
    // Its message names DownloadHandler although the object is a DownloadHandlerBuffer.
    handler->Dispose();
    EXPECT_EQ("NullReferenceException DownloadHandler has already been destroyed", Raised([&] { handler->get_data(); }));
    EXPECT_EQ("NullReferenceException DownloadHandler has already been destroyed", Raised([&] { handler->get_text(); }));
}

TEST_F(ManagedHandlers, RawUploadTakesACopyAndRefusesAnEmptyArray)
{
    EXPECT_EQ("ArgumentException", Raised([] { mrt::New<net::UploadHandlerRaw>(mrt::Array<uint8_t>::New(0)); }));

    // Null is not treated like an empty array: construction succeeds, and the peer simply has
    // nothing to send.
    const mrt::Ref<net::UploadHandlerRaw> none = mrt::New<net::UploadHandlerRaw>(nullptr);
    ASSERT_NE(nullptr, none->m_Ptr);
    EXPECT_EQ(0u, static_cast<::UploadHandler*>(none->m_Ptr)->GetRemainingBytes());

    const mrt::Ref<mrt::Array<uint8_t>> bytes = ByteArray("body");
    const mrt::Ref<net::UploadHandlerRaw> raw = mrt::New<net::UploadHandlerRaw>(bytes);
    (*bytes)[0] = 'X';
    raw->set_contentType(mrt::Str("text/plain"));
    auto* native = static_cast<::UploadHandler*>(raw->m_Ptr);
    EXPECT_EQ(4u, native->GetRemainingBytes());
    // The caller's array now starts with X, so reading b here proves that the peer holds its own
    // bytes.
    EXPECT_EQ('b', native->GetData()[0]);
    EXPECT_STREQ("text/plain", native->GetContentType().c_str());
    raw->Dispose();
    raw->Dispose();
    EXPECT_EQ(nullptr, raw->m_Ptr);

    // A handler nobody disposed lets go of its peer when it is collected.
    mrt::Ref<net::UploadHandlerRaw> dropped = mrt::New<net::UploadHandlerRaw>(bytes);
    auto* peer = static_cast<::UploadHandler*>(dropped->m_Ptr);
    // The extra reference keeps the peer alive once the handler is gone, so its count can still be
    // read: 2 while the handler holds its share, 1 afterwards.
    peer->AddRef();
    ASSERT_EQ(2, peer->GetRefCount());
    // No collection is requested before the next check, so dropping the last reference has to
    // collect the handler at once.
    dropped = nullptr;
    EXPECT_EQ(1, peer->GetRefCount());
    // Gives back the reference taken above, which is the last one.
    peer->Release();
}

TEST_F(ManagedHandlers, TheBaseCertificateHandlerRejectsEveryCertificate)
{
    const mrt::Ref<net::CertificateHandler> handler = mrt::New<net::CertificateHandler>();
    EXPECT_EQ(nullptr, handler->m_Ptr);
    // These are the bytes SequenceCertificateHandler accepts, so the refusal comes from the base
    // class and not from the content. Null is refused in the same way, without an exception.
    EXPECT_FALSE(handler->ValidateCertificateNative(ByteArray("\x30\x82")));
    EXPECT_FALSE(handler->ValidateCertificateNative(nullptr));
    handler->Dispose();
}

TEST_F(ManagedHandlers, TheEngineFindsTheCertificateCheckByNameAndReachesAScriptsOverride)
{
    // A local static is initialised once per process, so repeating this test does not register the
    // class a second time.
    static const bool s_Registered = [] {
        mrt::Registry::Get().AddAssembly("WebRequestHandlerTests.dll").Register<SequenceCertificateHandler>("Tests", "SequenceCertificateHandler");
        return true;
    }();
    (void)s_Registered;
    // The method found belongs to the base class, so an accepted certificate below shows that the
    // call went on to the script's override.
    ScriptingMethodPtr method = GetVezozWebRequestScriptingClasses().certificateHandler_ValidateCertificateNative;
    ASSERT_NE(nullptr, method);

    // The first two rows use the same certificate and differ only in the handler. The third shows
    // that the override looks at the bytes, as \x04 is not the \x30 it wants.
    struct Case
    {
        bool script;
        std::string certificate;
        bool accepted;
    } cases[] = {{false, "\x30\x82", false}, {true, "\x30\x82", true}, {true, "\x04", false}};
    for (const Case& c : cases)
    {
        // Both branches of the conditional need one type, so the derived reference is converted to
        // the base explicitly.
        mrt::Ref<net::CertificateHandler> handler =
            c.script ? mrt::Ref<net::CertificateHandler>(mrt::New<SequenceCertificateHandler>()) : mrt::New<net::CertificateHandler>();
        ScriptingInvocation invocation(ScriptingObjectPtr(handler.Get()), method);
        invocation.AddArray(ByteArray(c.certificate));
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(c.accepted, invocation.InvokeBool(&exception)) << c.script << " " << c.certificate.size();
        // A refusal is a plain false, so no exception may be set in the rejecting rows either.
        EXPECT_EQ(nullptr, exception);
    }
}
