// The managed request and form: bodies, URL rules, the guarded settings, the
// outcome of requests against the module's local server.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/UrlConnection/UrlConnection.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/VezozWebRequest/VezozWebRequest.h"
#include "managed/engine/VezozWebRequest/VezozWebRequestModule.h"
#include "managed/engine/VezozWebRequest/WWWTranscoder.h"
#include "managed/engine/VezozWebRequest/WebRequestHandlers.h"
#include "testing/EngineTestEnvironment.h"

namespace managedwebrequest
{
    namespace net = VezozEngine::Networking;

    // Knows no host at all, and notes the names it was asked for, while it lives.
    class NoHostsResolver
    {
    public:
        // Names left by an earlier instance are cleared before the hook goes in, so Asked()
        // reports only lookups made since this object was built. The inner scope gives the lock
        // back first, because Resolve takes the same lock.
        NoHostsResolver()
        {
            {
                std::lock_guard<std::mutex> lock(Lock());
                Names().clear();
            }
            urlconnection::SetHostResolverForTesting(&Resolve);
        }
        // Takes the hook out again, so later tests are not answered by Resolve.
        ~NoHostsResolver() { urlconnection::SetHostResolverForTesting(nullptr); }
        // Returns a copy made under the lock, so the caller can compare it while further lookups
        // add names.
        static std::vector<std::string> Asked()
        {
            std::lock_guard<std::mutex> lock(Lock());
            return Names();
        }

    private:
        // The hook is a plain function with no object behind it, so the lock and the list are
        // function statics shared by all instances.
        static std::mutex& Lock()
        {
            static std::mutex lock;
            return lock;
        }
        static std::vector<std::string>& Names()
        {
            static std::vector<std::string> names;
            return names;
        }
        // Notes the host, then answers with an empty string, which the request reports as a host
        // that cannot be resolved.
        static std::string Resolve(const std::string& host)
        {
            std::lock_guard<std::mutex> lock(Lock());
            Names().push_back(host);
            return {};
        }
    };

    std::string Text(const mrt::Ref<mrt::Array<uint8_t>>& bytes)
    {
        // A null array and an empty one both read as "", so a comparison through this helper does
        // not tell them apart. The explicit length keeps zero bytes inside the data.
        return bytes ? std::string(static_cast<const char*>(bytes->Data()), (size_t)bytes->LongLength()) : std::string();
    }

    mrt::Ref<mrt::Array<uint8_t>> Bytes(const std::string& text)
    {
        // The array is given its full length first and then filled byte by byte. The cast to
        // uint8_t keeps values above 127 as they are, for example 0x89 in the PNG signature.
        mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)text.size());
        for (size_t i = 0; i < text.size(); ++i)
            (*array)[(int32_t)i] = (uint8_t)text[i];
        return array;
    }

    // The exception a call raises, as "<kind> <message>"; "" for none.
    std::string Raised(const std::function<void()>& call)
    {
        // Only InvalidOperationException keeps its message, which tells apart the engine's
        // refusals and the class's own. An exception type not listed here passes through to the
        // caller, so tests for other types catch them on their own.
        try
        {
            call();
        }
        catch (const mrt::NullReferenceException::Throwable&)
        {
            return "NullReferenceException";
        }
        catch (const mrt::ArgumentException::Throwable&)
        {
            return "ArgumentException";
        }
        catch (const mrt::InvalidOperationException::Throwable& e)
        {
            return "InvalidOperationException " + mrt::ToUtf8(e.Get()->GetMessage());
        }
        catch (const mrt::FormatException::Throwable&)
        {
            return "FormatException";
        }
        // Reached only when the call returned normally, so comparing with "" would mean that
        // nothing was raised.
        return "";
    }

    // A multipart body read back by the server's reader, by part name.
    std::map<std::string, ReceivedFormPart> ReadForm(const std::string& boundary, const std::string& body, bool& closed)
    {
        std::vector<ReceivedFormPart> parts;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void and this one returns the map.
        EXPECT_TRUE(ReadMultipartForm("multipart/form-data; boundary=\"" + boundary + "\"", body, parts, closed));
        std::map<std::string, ReceivedFormPart> named;
        // Of two parts with the same name the later one replaces the earlier, so the size of the
        // map counts distinct names, not parts.
        for (ReceivedFormPart& part : parts)
            named[part.name] = part;
        return named;
    }

    void FillOptions(EngineStartOptions& options)
    {
        // The engine's assemblies hold the web-request modules.
        AddEngineAssemblies(options);
    }
    // Built during static initialisation, so FillOptions is handed over before a test body runs.
    const EngineTestSetup s_Setup(&FillOptions);

    class ManagedWebRequest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first. The bindings are registered before the module's
            // assembly is looked up in the registry and listed.
            EngineTest::EngineFixture::SetUp();
            RegisterVezozWebRequestBindings();
            webrequesttest::ListModuleAssembly(mrt::Registry::Get().FindAssembly("VezozEngine.VezozWebRequestModule.dll"));
            IosShellInstallWWWConnection();
        }
        void TearDown() override
        {
            // The connection factory is cleared while the base fixture is still up, the reverse of
            // the order in SetUp.
            SetShellConnectionFactory(nullptr);
            EngineTest::EngineFixture::TearDown();
        }

        // Waits on the native peer, which m_Ptr holds without a type. Call it before Dispose,
        // which sets m_Ptr to null.
        static bool Wait(net::VezozWebRequest& request) { return webrequesttest::WaitDone(static_cast<::VezozWebRequest*>(request.m_Ptr)); }
    };
} // namespace managedwebrequest

using managedwebrequest::ManagedWebRequest;

// A form starts out URL-encoded and turns multipart once binary data is added. The multipart body
// is checked by reading it back with the server's parser, not by comparing raw text.
TEST_F(ManagedWebRequest, FormBodiesUrlEncodedAndMultipart)
{
    namespace mw = managedwebrequest;
    using VezozEngine::WWWForm;

    const mrt::Ref<WWWForm> plain = mrt::New<WWWForm>();
    EXPECT_EQ("", mw::Text(plain->get_data()));
    plain->AddField(mrt::Str("a"), mrt::Str("1"));
    plain->AddField(mrt::Str("b"), mrt::Str("x y"));
    // Fields are joined in the order they were added, and a space in a value becomes '+'.
    EXPECT_EQ("a=1&b=x+y", mw::Text(plain->get_data()));
    EXPECT_EQ("application/x-www-form-urlencoded", mrt::ToUtf8(plain->get_headers()->Get(mrt::Str("Content-Type"))));

    // Boundaries: 40 letters and digits, new for every form.
    const std::string first = mrt::ToUtf8(plain->Boundary());
    const std::string second = mrt::ToUtf8(mrt::New<WWWForm>()->Boundary());
    EXPECT_NE(first, second);
    for (const std::string& b : {first, second})
    {
        // ASSERT ends the test on a wrong length, before the characters are looked at one by one.
        ASSERT_EQ(40u, b.size());
        for (char c : b)
            EXPECT_TRUE(std::isalnum((unsigned char)c)) << b;
    }

    // The length of 8 is given so that the string is the whole PNG signature. The text after it
    // only has to survive the trip.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
    const mrt::Ref<WWWForm> files = mrt::New<WWWForm>();
    files->AddField(mrt::Str("title"), mrt::Str("caf\xc3\xa9"));
    // No file name or type is given, so both are worked out: the contents start with the full
    // signature, which gives image/png and the field name plus ".png".
    files->AddBinaryData(mrt::Str("shot"), mw::Bytes(png));
    // One byte short of the signature, so it is not taken for a PNG and falls back to
    // application/octet-stream and "short.dat".
    files->AddBinaryData(mrt::Str("short"), mw::Bytes(std::string("\x89PNG\r\n\x1a", 7)));
    files->AddBinaryData(mrt::Str("n\xc3\xa4me"), mw::Bytes("z"), mrt::Str("z.txt"), mrt::Str("text/plain"));
    // The boundary belongs to the form and stays the same from call to call, so the value read
    // here also matches the header and the body built afterwards.
    const std::string boundary = mrt::ToUtf8(files->Boundary());
    EXPECT_EQ("multipart/form-data; boundary=\"" + boundary + "\"", mrt::ToUtf8(files->get_headers()->Get(mrt::Str("Content-Type"))));
    bool closed = false;
    const auto parts = mw::ReadForm(boundary, mw::Text(files->get_data()), closed);
    EXPECT_TRUE(closed);
    // Four distinct names came back. The at() calls below would throw on a name that is absent.
    ASSERT_EQ(4u, parts.size());
    EXPECT_EQ("caf\xc3\xa9", parts.at("title").contents);
    EXPECT_EQ("text/plain; charset=\"utf-8\"", parts.at("title").contentType);
    EXPECT_EQ("", parts.at("title").fileName);
    EXPECT_EQ(png, parts.at("shot").contents);
    EXPECT_EQ("image/png", parts.at("shot").contentType);
    EXPECT_EQ("shot.png", parts.at("shot").fileName);
    EXPECT_EQ("application/octet-stream", parts.at("short").contentType);
    EXPECT_EQ("short.dat", parts.at("short").fileName);
    // A name that is not plain seven-bit text goes as an encoded word.
    ASSERT_EQ(1u, parts.count("=?utf-8?Q?n=C3=A4me?="));
    EXPECT_EQ("text/plain", parts.at("=?utf-8?Q?n=C3=A4me?=").contentType);
    EXPECT_EQ("z.txt", parts.at("=?utf-8?Q?n=C3=A4me?=").fileName);

    const mrt::Ref<WWWForm> empty = mrt::New<WWWForm>();
    // The null contents raise, but the form has already become a multipart one by then. Its body
    // therefore has no parts and consists of the closing boundary line alone.
    EXPECT_EQ("NullReferenceException", mw::Raised([&] { empty->AddBinaryData(mrt::Str("x"), nullptr); }));
    EXPECT_TRUE(empty->ContainsFiles());
    EXPECT_EQ("\r\n--" + mrt::ToUtf8(empty->Boundary()) + "--\r\n", mw::Text(empty->get_data()));
}

// Covers the text rules that need no connection: escaping, turning what a caller typed into a full
// URL, and working out a redirect's target.
TEST_F(ManagedWebRequest, EscapesAndUrlRules)
{
    namespace mw = managedwebrequest;
    using Req = managedwebrequest::net::VezozWebRequest;
    const auto utf8 = mrt::Encoding::UTF8();
    EXPECT_EQ("a+b", mrt::ToUtf8(Req::EscapeURL(mrt::Str("a b"), utf8)));
    // Escaping answers null both for a null string and for a null encoding, while unescaping
    // raises on a null encoding once there is something to decode.
    EXPECT_EQ(nullptr, Req::EscapeURL(nullptr, utf8));
    EXPECT_EQ(nullptr, Req::EscapeURL(mrt::Str("x"), nullptr));
    const mrt::Ref<mrt::String> same = mrt::Str("plain");
    // Text without '%' or '+' comes back as the same object, which the pointer comparison shows.
    // The null encoding is not reached.
    EXPECT_EQ(same.Get(), Req::UnEscapeURL(same, nullptr).Get());
    // '+' turns into a space and "%2f" into '/'.
    EXPECT_EQ("a b/", mrt::ToUtf8(Req::UnEscapeURL(mrt::Str("a+b%2f"), utf8)));
    EXPECT_EQ("NullReferenceException", mw::Raised([] { Req::UnEscapeURL(mrt::Str("%41"), nullptr); }));

    const mrt::Ref<mrt::String> local = mrt::Str(Req::kLocalBaseUrl);
    // Each row is a target and the URL expected for it. "example.com/a/b" has a dot in its first
    // part and is read as a host, while "relative/page" has none and is placed under the local
    // base. A target that already holds '%' is not escaped again, and "a b" becomes "a%20b".
    const struct
    {
        const char* target;
        const char* url;
    } cases[] = {
        {"", ""},
        {"/api/x", "http://localhost/api/x"},
        {"example.com/a/b", "http://example.com/a/b"},
        {"https://h.example/a%20b", "https://h.example/a%20b"},
        {"https://h.example/a b", "https://h.example/a%20b"},
        {"http://H.example:80/x", "http://h.example/x"},
        {"file:///data/a%20b.txt", "file:///data/a b.txt"},
        {"file://server/share/a", "file://server/share/a"},
        {"jar:file:///x.apk!/assets/a", "jar:file:///x.apk!/assets/a"},
        {"jar:file:/x.apk!/a", "jar:file:///x.apk!/a"},
        {"mailto:someone@h.example", "mailto:someone@h.example"},
        {"relative/page", "http://localhost/relative/page"},
        {"./here", "http://localhost/here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.url, mrt::ToUtf8(VezozEngineInternal::WebRequestUtils::MakeInitialUrl(mrt::Str(c.target), local))) << c.target;

    // A URL that does not parse raises what its own parse raised.
    EXPECT_EQ("FormatException", mw::Raised([&] { VezozEngineInternal::WebRequestUtils::MakeInitialUrl(mrt::Str("http://h:99999/"), local); }));
    // The same rules run inside the constructor, through set_url, so a bad URL means that no
    // request object comes into being.
    EXPECT_EQ("FormatException", mw::Raised([&] { mrt::New<Req>(mrt::Str("https://bad host/"), mrt::Str("GET")); }));

    // An absolute target replaces the base altogether, "/r" replaces the whole path, and "s"
    // replaces only the last segment, so "/p/q" gives "/p/s".
    EXPECT_EQ("https://b.example/x", mrt::ToUtf8(VezozEngineInternal::WebRequestUtils::RedirectTo(mrt::Str("http://a.example/p/q"), mrt::Str("https://b.example/x"))));
    EXPECT_EQ("http://a.example/r", mrt::ToUtf8(VezozEngineInternal::WebRequestUtils::RedirectTo(mrt::Str("http://a.example/p/q"), mrt::Str("/r"))));
    EXPECT_EQ("http://a.example/p/s", mrt::ToUtf8(VezozEngineInternal::WebRequestUtils::RedirectTo(mrt::Str("http://a.example/p/q"), mrt::Str("s"))));
    EXPECT_EQ("NullReferenceException", mw::Raised([] { VezozEngineInternal::WebRequestUtils::RedirectTo(mrt::Str("http://a/"), nullptr); }));
    // Raised does not catch this exception type, so the check is written with EXPECT_THROW.
    EXPECT_THROW(VezozEngineInternal::WebRequestUtils::RedirectTo(mrt::Str("http://a/"), mrt::Str("")), mrt::IndexOutOfRangeException::Throwable);
}

// Checks which refusal comes first for each setter, before and after the request stops being
// modifiable. The request is aborted before it is sent, so no server is needed.
TEST_F(ManagedWebRequest, SettingsAreGuardedInTheirOrder)
{
    namespace mw = managedwebrequest;
    using Req = managedwebrequest::net::VezozWebRequest;
    const mrt::Ref<Req> request = mrt::New<Req>(mrt::Str("http://127.0.0.1:1/a"), mrt::Str("get"));
    // The native peer is read directly to see which kind set_method passed down to it.
    auto* native = static_cast<::VezozWebRequest*>(request->m_Ptr);
    request->set_method(mrt::Str("post"));
    EXPECT_EQ(1, native->GetMethod());
    request->set_method(mrt::Str("patch"));
    // A name outside the four built-in ones is stored as a custom method.
    EXPECT_EQ(kWebRequestCustom, native->GetMethod());
    EXPECT_EQ("ArgumentException", mw::Raised([&] { request->set_method(mrt::Str("")); }));
    // The managed setter tests only for a null or empty name, a null value and the modifiable
    // state. This refusal is a code from the native side, turned into the engine's text.
    EXPECT_EQ("InvalidOperationException Cannot override system-specified headers",
              mw::Raised([&] { request->SetRequestHeader(mrt::Str("Connection"), mrt::Str("close")); }));
    EXPECT_EQ("ArgumentException", mw::Raised([&] { request->SetRequestHeader(mrt::Str("X-A"), nullptr); }));
    request->set_url(mrt::Str("/api/x"));
    EXPECT_EQ("http://localhost/api/x", mrt::ToUtf8(request->get_url()));
    request->set_url(mrt::Str("http://127.0.0.1:1/a"));

    // After an abort the first send returns no operation and raises nothing, yet it leaves the
    // request unmodifiable, which is the state the checks below need.
    request->Abort();
    EXPECT_EQ(nullptr, request->SendWebRequest());
    EXPECT_FALSE(request->get_isModifiable());
    // Argument checks come before the modifiable test.
    EXPECT_EQ("ArgumentException", mw::Raised([&] { request->SetRequestHeader(mrt::Str(""), mrt::Str("v")); }));
    // All arguments here are acceptable in themselves, so the modifiable test is the one reason
    // left to raise. Null is a valid handler.
    const std::function<void()> setters[] = {
        [&] { request->set_chunkedTransfer(true); },
        [&] { request->set_url(mrt::Str("http://127.0.0.1:1/b")); },
        [&] { request->set_method(mrt::Str("PUT")); },
        [&] { request->SetRequestHeader(mrt::Str("X-A"), mrt::Str("b")); },
        [&] { request->set_downloadHandler(nullptr); },
        [&] { request->set_uploadHandler(nullptr); },
    };
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this prefix.
    for (const auto& set : setters)
        EXPECT_EQ(0u, mw::Raised(set).rfind("InvalidOperationException VezozWebRequest ", 0)) << mw::Raised(set);
    // Unlike the first send, which returned null, a second one raises.
    EXPECT_EQ("InvalidOperationException VezozWebRequest has already been sent; cannot begin sending the request again",
              mw::Raised([&] { request->SendWebRequest(); }));
    request->Dispose();
    EXPECT_EQ(nullptr, request->m_Ptr);
    // A second Dispose finds m_Ptr null and has nothing left to release.
    request->Dispose();
}

// Runs whole requests one after another and checks both what the caller reads back and what the
// server received.
TEST_F(ManagedWebRequest, RequestsAgainstTheLocalServer)
{
    namespace mw = managedwebrequest;
    using Req = managedwebrequest::net::VezozWebRequest;
    // Each request is waited for before the next is sent, so the index in this list is the order
    // of sending.
    std::vector<ReceivedHttpRequest> received;
    LocalHttpServer server([&](const ReceivedHttpRequest& r, size_t) {
        received.push_back(r);
        if (r.target == "/missing")
            return HttpReply::Make(404, "no such page");
        return HttpReply::Make(200, "hello");
    });

    const mrt::Ref<Req> get = Req::Get(mrt::Str(server.Url("/page")));
    const mrt::Ref<net::VezozWebRequestAsyncOperation> operation = get->SendWebRequest();
    ASSERT_TRUE(operation);
    // The operation leads back to the request that started it.
    EXPECT_EQ(get.Get(), operation->get_webRequest().Get());
    ASSERT_TRUE(ManagedWebRequest::Wait(*get));
    EXPECT_EQ(200, get->get_responseCode());
    // A null error means success.
    EXPECT_EQ(nullptr, get->get_error());
    EXPECT_EQ("hello", mrt::ToUtf8(get->get_downloadHandler()->get_text()));

    const mrt::Ref<Req> missing = Req::Get(mrt::Str(server.Url("/missing")));
    missing->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*missing));
    // An HTTP error is worded from the status code and its standard text. The body still reaches
    // the download handler.
    EXPECT_EQ("HTTP/1.1 404 Not Found", mrt::ToUtf8(missing->get_error()));
    EXPECT_EQ("no such page", mrt::ToUtf8(missing->get_downloadHandler()->get_text()));

    // A form without fields sends no body but its content type.
    const mrt::Ref<Req> post = Req::Post(mrt::Str(server.Url("/form")), mrt::New<VezozEngine::WWWForm>());
    post->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*post));
    const mrt::Ref<VezozEngine::WWWForm> form = mrt::New<VezozEngine::WWWForm>();
    form->AddField(mrt::Str("a"), mrt::Str("1"));
    form->AddBinaryData(mrt::Str("f"), mw::Bytes("data"));
    const mrt::Ref<Req> upload = Req::Post(mrt::Str(server.Url("/upload")), form);
    upload->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*upload));
    const mrt::Ref<Req> text = Req::Post(mrt::Str(server.Url("/text")), mrt::Str("a b&c"));
    text->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*text));
    // From 0 to 4 these are /page, /missing, /form, /upload and /text. ASSERT protects the
    // indexing below.
    ASSERT_EQ(5u, received.size());
    EXPECT_EQ("POST", received[2].method);
    // The empty form data is turned into no payload at all, while the form's headers are still
    // copied to the request.
    EXPECT_EQ("", received[2].body);
    ASSERT_NE(nullptr, received[2].Header("Content-Type"));
    EXPECT_EQ("application/x-www-form-urlencoded", *received[2].Header("Content-Type"));
    bool closed = false;
    // The boundary taken from the form after sending is the one used in the body, so the reader
    // can split it.
    const auto parts = mw::ReadForm(mrt::ToUtf8(form->Boundary()), received[3].body, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ("1", parts.at("a").contents);
    EXPECT_EQ("data", parts.at("f").contents);
    // A string body is escaped as a whole, with "%20" for a space and "%26" for '&', unlike a form
    // field, where a space becomes '+'.
    EXPECT_EQ("a%20b%26c", received[4].body);

    // A handler kept by its owner outlives the request.
    const mrt::Ref<net::DownloadHandler> kept = get->get_downloadHandler();
    // Without this the handler would be disposed together with its request, as happens to the one
    // of "missing" below.
    get->set_disposeDownloadHandlerOnDispose(false);
    get->Dispose();
    EXPECT_EQ("hello", mrt::ToUtf8(kept->get_text()));
    missing->Dispose();
    // Its handler went with the request, so reading its data raises.
    EXPECT_EQ("NullReferenceException", mw::Raised([&] { missing->get_downloadHandler()->get_data(); }));

    const mrt::Ref<Req> patch = mrt::New<Req>(mrt::Str(server.Url("/patch")), mrt::Str("patch"));
    patch->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*patch));
    ASSERT_EQ(6u, received.size());
    // The method name given in lower case is sent in capitals, and a request made without handlers
    // still completes.
    EXPECT_EQ("PATCH", received[5].method);

    // A host that is not there, as the test's own resolver answers (the
    // system's is never asked): the engine's message.
    mw::NoHostsResolver resolver;
    const mrt::Ref<Req> nowhere = Req::Get(mrt::Str("https://no-such-host.invalid/"));
    nowhere->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*nowhere));
    EXPECT_EQ("Cannot resolve destination host", mrt::ToUtf8(nowhere->get_error()));
    // Exactly one entry: the host was looked up once, by name alone, without scheme or path.
    EXPECT_EQ(std::vector<std::string>{"no-such-host.invalid"}, mw::NoHostsResolver::Asked());

    // Plain http to another machine is refused before any connection, and says why.
    const mrt::Ref<Req> plain = Req::Get(mrt::Str("http://example.invalid/"));
    plain->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*plain));
    // The error code has only a general text, so get_error adds the detail after a colon.
    EXPECT_EQ("Unknown Error: plain http is allowed only to this machine (127.0.0.1 or [::1]); other hosts need https",
              mrt::ToUtf8(plain->get_error()));
    // The list still holds the one earlier name, which shows that example.invalid was refused
    // before its name was looked up.
    EXPECT_EQ(std::vector<std::string>{"no-such-host.invalid"}, mw::NoHostsResolver::Asked());
}

// A body can go to a file and come from one: the download handler writes
// what arrives, the upload handler sends the file's bytes (here more than
// one read chunk). Paths that cannot be used are refused when the handler
// is made, and a file handler has no bytes of its own to give.
TEST_F(ManagedWebRequest, FileHandlersWriteTheBodyToAFileAndSendOneFromAFile)
{
    namespace mw = managedwebrequest;
    using Req = managedwebrequest::net::VezozWebRequest;
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("vz-web-files-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // 150000 bytes of a repeating alphabet, so that pieces sent out of place show up in the
    // comparison as well as a wrong length.
    std::string large(150000, 'x');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char('a' + i % 26);
    {
        // The surrounding block closes the stream, which flushes the bytes to disk before the
        // upload handler opens the file.
        std::ofstream out(folder / "upload.bin", std::ios::binary);
        out << large;
    }
    std::vector<ReceivedHttpRequest> received;
    LocalHttpServer server([&](const ReceivedHttpRequest& r, size_t) {
        received.push_back(r);
        return HttpReply::Make(200, r.target == "/page" ? "written to disk" : "stored");
    });
    // Opens the file anew on each call, so it sees what is on disk at that moment.
    auto contents = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    const std::string target = (folder / "page.txt").string();
    const mrt::Ref<net::DownloadHandlerFile> sink = mrt::New<net::DownloadHandlerFile>(mrt::Str(target));
    const mrt::Ref<Req> get = mrt::New<Req>(mrt::Str(server.Url("/page")), mrt::Str("GET"), sink, nullptr);
    get->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*get));
    EXPECT_EQ(200, get->get_responseCode());
    // The request and its handler are still alive here, so the bytes must have reached the file by
    // the time the request is done, not when the handler is disposed.
    EXPECT_EQ("written to disk", contents(target));
    // Tells whether a call raised NotSupportedException, which Raised does not catch. Another type
    // of exception passes on and fails the test.
    auto unsupported = [](const std::function<void()>& call) {
        try
        {
            call();
        }
        catch (const mrt::NotSupportedException::Throwable&)
        {
            return true;
        }
        return false;
    };
    // The getters are called through the base type, as code that knows only DownloadHandler would
    // call them.
    const mrt::Ref<net::DownloadHandler> asBase = sink;
    EXPECT_TRUE(unsupported([&] { asBase->get_data(); })) << "a file handler keeps no bytes";
    EXPECT_TRUE(unsupported([&] { asBase->get_text(); }));

    // Appending keeps what the file held.
    const mrt::Ref<Req> again = mrt::New<Req>(mrt::Str(server.Url("/page")), mrt::Str("GET"),
                                              mrt::New<net::DownloadHandlerFile>(mrt::Str(target), true), nullptr);
    again->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*again));
    // The second request's text follows the first one's, so the file was not cut to zero when it
    // was opened for appending.
    EXPECT_EQ("written to diskwritten to disk", contents(target));

    const mrt::Ref<Req> put = mrt::New<Req>(mrt::Str(server.Url("/store")), mrt::Str("PUT"), mrt::New<net::DownloadHandlerBuffer>(),
                                            mrt::New<net::UploadHandlerFile>(mrt::Str((folder / "upload.bin").string())));
    put->SendWebRequest();
    ASSERT_TRUE(ManagedWebRequest::Wait(*put));
    EXPECT_EQ("stored", mrt::ToUtf8(put->get_downloadHandler()->get_text()));
    // Entries 0 and 1 are the two downloads, entry 2 is the upload.
    ASSERT_EQ(3u, received.size());
    EXPECT_EQ("PUT", received[2].method);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not both large
    // bodies.
    EXPECT_TRUE(received[2].body == large) << "the body is the file's " << large.size() << " bytes, got " << received[2].body.size();

    // A folder to write into that is not there, a folder or a missing file
    // to send: refused at once, naming the path.
    for (const std::function<void()>& make : std::vector<std::function<void()>>{
             [&] { mrt::New<net::DownloadHandlerFile>(mrt::Str((folder / "no-such-folder" / "x").string())); },
             [&] { mrt::New<net::UploadHandlerFile>(mrt::Str(folder.string())); },
             [&] { mrt::New<net::UploadHandlerFile>(mrt::Str((folder / "absent.bin").string())); }})
        EXPECT_EQ("ArgumentException", mw::Raised(make));
    // The overload with an error code does not throw on a file system error, so a failed cleanup
    // does not fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
