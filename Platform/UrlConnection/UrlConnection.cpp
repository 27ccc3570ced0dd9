/*
 * Runs HTTP and HTTPS requests through libcurl on one background thread and reports their steps to
 * a delegate. A Connection shares its Transfer with the queue: Start hands it over, the queue
 * checks the URL, sets up an easy handle and drives it, and curl's callbacks turn headers, body
 * and certificate checks into delegate calls. Redirects are reported, not followed, while a 401
 * answered with a credential is sent again on the same handle. Cancel sets a flag the queue looks
 * at, and Detach also waits for calls under way, so it comes before the delegate is freed.
 */
#include "UrlConnection.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <condition_variable>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace urlconnection
{
    namespace
    {
        // libcurl and the thirty-odd libraries it brings (TLS, Kerberos,
        // LDAP, SSH...) are opened at the first transfer or URL parse rather
        // than linked, so a run that never goes on the network never loads
        // them; they were about 5 ms of every start. The functions keep
        // curl's own declarations; a call goes through the table.
#define VZ_CURL_FUNCTIONS(X)                                                                                           \
    X(easy_cleanup)                                                                                                    \
    X(easy_getinfo)                                                                                                    \
    X(easy_init)                                                                                                       \
    X(easy_setopt)                                                                                                     \
    X(free)                                                                                                            \
    X(global_init)                                                                                                     \
    X(multi_add_handle)                                                                                                \
    X(multi_info_read)                                                                                                 \
    X(multi_init)                                                                                                      \
    X(multi_perform)                                                                                                   \
    X(multi_poll)                                                                                                      \
    X(multi_remove_handle)                                                                                             \
    X(multi_wakeup)                                                                                                    \
    X(slist_append)                                                                                                    \
    X(slist_free_all)                                                                                                  \
    X(url)                                                                                                             \
    X(url_cleanup)                                                                                                     \
    X(url_get)                                                                                                         \
    X(url_set)

        // Holds one pointer for each name in the list, typed from curl's own declaration:
        // X(easy_init) becomes a member easy_init with the type of curl_easy_init. Calls through
        // the table bypass the type-checking macros of curl's header, so a number passed to
        // easy_setopt must already have the type the option reads, hence the 1L and the casts to
        // long and curl_off_t below.
        struct CurlFunctions
        {
#define VZ_CURL_DECLARE(name) decltype(&::curl_##name) name = nullptr;
            VZ_CURL_FUNCTIONS(VZ_CURL_DECLARE)
#undef VZ_CURL_DECLARE
        };

        // A library's function table as opened at first use, or why it
        // could not be.
        template<typename Functions>
        struct OpenedLibrary
        {
            // Pointers that were not found stay null, so the table may be used only while error is
            // empty; Usable checks that.
            Functions functions;
            // Holds the first failure only: a library that did not open, or the first function
            // missing from it.
            std::string error;
        };

        // Kept for the process (its global state outlives any use); null, with
        // the reason, when it cannot be opened.
        void* OpenLibrary(const char* soname, const char* what, std::string& error)
        {
            // RTLD_NOW resolves the library's functions here, so a broken library fails with a
            // reason and not in the middle of a transfer. RTLD_LOCAL keeps its symbols out of
            // other libraries' lookups.
            void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (library == nullptr)
            {
                // dlerror may answer null, and a std::string cannot be built from that, so the
                // library's name stands in.
                const char* reason = dlerror();
                error = std::string("the ") + what + " cannot be opened: " + (reason != nullptr ? reason : soname);
            }
            return library;
        }

        // Stores the pointer even when it is null and goes on. A later miss leaves the error
        // alone, so the message names the first missing function in list order.
        template<typename Function>
        void FindFunction(void* library, const char* name, const char* what, Function& function, std::string& error)
        {
            function = reinterpret_cast<Function>(dlsym(library, name));
            if (function == nullptr && error.empty())
                error = std::string("the ") + what + " has no " + name;
        }

        // A library the package list installs and that cannot be found ends
        // the program with the reason, as a missing library at start would have.
        template<typename Functions>
        const Functions& Usable(const OpenedLibrary<Functions>& opened)
        {
            if (!opened.error.empty())
            {
                std::fprintf(stderr, "%s\n", opened.error.c_str());
                std::abort();
            }
            return opened.functions;
        }

        // Opens the library and finds the table's functions in it; find
        // (library, opened) fills the table.
        template<typename Functions, typename Find>
        OpenedLibrary<Functions> OpenTable(const char* soname, const char* what, Find find)
        {
            OpenedLibrary<Functions> opened;
            // With no library the error is already set and find is not run, so the table stays all
            // null.
            if (void* library = OpenLibrary(soname, what, opened.error))
                find(library, opened);
            return opened;
        }

        // The table, opened on the first call from any thread.
        const CurlFunctions& Curl()
        {
            // A function-local static is initialised once: threads that arrive together wait for
            // the first one, then share the same table.
            static const OpenedLibrary<CurlFunctions> s_Opened =
                OpenTable<CurlFunctions>("libcurl.so.4", "network library", [](void* library, OpenedLibrary<CurlFunctions>& opened) {
// The list holds the names without their prefix, so url_get is looked up as "curl_url_get" and
// stored in functions.url_get.
#define VZ_CURL_FIND(name) FindFunction(library, "curl_" #name, "network library", opened.functions.name, opened.error);
                    VZ_CURL_FUNCTIONS(VZ_CURL_FIND)
#undef VZ_CURL_FIND
                });
            return Usable(s_Opened);
        }

        // The server-trust step's few OpenSSL calls are looked up in the TLS
        // library that curl brought with it: linked, OpenSSL and its crypto
        // library were loaded and relocated at every start (some 1.7 MiB
        // resident) for runs that never go on the network. curl calls the
        // step only from its OpenSSL flavour, so the library is in by then.
#define VZ_SSL_FUNCTIONS(X)                                                                                            \
    X(SSL_CTX_set_cert_verify_callback)                                                                                \
    X(SSL_CTX_set_options)                                                                                             \
    X(X509_STORE_CTX_get0_cert)                                                                                        \
    X(X509_STORE_CTX_get_error)                                                                                        \
    X(X509_STORE_CTX_set_error)                                                                                        \
    X(X509_verify_cert)                                                                                                \
    X(i2d_X509)

        // Built like CurlFunctions, but the list holds whole names, since these functions have no
        // common prefix to leave out: X509_verify_cert is both the member and the symbol.
        struct SslFunctions
        {
#define VZ_SSL_DECLARE(name) decltype(&::name) name = nullptr;
            VZ_SSL_FUNCTIONS(VZ_SSL_DECLARE)
#undef VZ_SSL_DECLARE
        };

        // Opened on the first handshake.
        const SslFunctions& Ssl()
        {
            // dlsym on this handle also searches the libraries it depends on. That is how the X509
            // functions, which live in the crypto library, are found without opening that library
            // by name.
            static const OpenedLibrary<SslFunctions> s_Opened =
                OpenTable<SslFunctions>("libssl.so.3", "TLS library", [](void* library, OpenedLibrary<SslFunctions>& opened) {
#define VZ_SSL_FIND(name) FindFunction(library, #name, "TLS library", opened.functions.name, opened.error);
                    VZ_SSL_FUNCTIONS(VZ_SSL_FIND)
#undef VZ_SSL_FIND
                });
            return Usable(s_Opened);
        }

        // Guards s_ExtraRootPem, which a caller may set while the queue thread configures a
        // transfer.
        std::mutex s_ExtraRootLock;
        std::string s_ExtraRootPem;
        // Atomic because a caller sets it and the queue thread reads it in RefusalCode. Null
        // leaves name lookups to curl.
        std::atomic<HostResolver> s_HostResolver{nullptr};

        bool IsNumericHost(const std::string& host)
        {
            if (!host.empty() && host.front() == '[')
                return true;
            return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
        }

        // Returns a copy made under the lock, so the queue can keep using it while a caller sets
        // another root.
        std::string ExtraRootPem()
        {
            std::lock_guard<std::mutex> lock(s_ExtraRootLock);
            return s_ExtraRootPem;
        }

        // The lengths are compared first, so one index serves both strings. The casts are needed
        // because tolower is undefined for negative values, which a plain char above 0x7F may be.
        bool EqualsIgnoringCase(const std::string& a, const char* b)
        {
            const size_t n = strlen(b);
            if (a.size() != n)
                return false;
            for (size_t i = 0; i < n; ++i)
                if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
                    return false;
            return true;
        }

        // The size is tested first, so a text shorter than the prefix answers false.
        bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
        {
            const size_t n = strlen(prefix);
            return text.size() >= n && EqualsIgnoringCase(text.substr(0, n), prefix);
        }

        // Strips blanks in front, and blanks and line ends behind, as curl hands over header lines
        // with their line end. A bare "\r\n" becomes the empty string, which OnHeader takes as the
        // end of the header block.
        std::string Trim(const char* begin, const char* end)
        {
            while (begin < end && (*begin == ' ' || *begin == '\t'))
                ++begin;
            while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
                --end;
            return std::string(begin, end);
        }

        // Digits only, and within 62 bits; anything else counts as absent.
        int64_t ParseContentLength(const std::string& text)
        {
            // Eighteen digits stay below 10^18, so the sum below cannot overflow. "1234" gives
            // 1234; "+5", "12 " and a text of nineteen digits give -1.
            if (text.empty() || text.size() > 18)
                return -1;
            int64_t value = 0;
            for (char c : text)
            {
                if (c < '0' || c > '9')
                    return -1;
                value = value * 10 + (c - '0');
            }
            return value;
        }

        // A 3xx the request may follow (not 304 "Not Modified" nor the unused 306).
        bool IsRedirectStatus(int64_t status) { return status >= 300 && status <= 308 && status != 304 && status != 306; }

        bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

        // Copies the part and gives curl's buffer back through curl's own free, as it came from
        // curl's allocator. A missing part and a failed call both give an empty string, so callers
        // cannot tell the two apart.
        std::string UrlPart(CURLU* url, CURLUPart part, unsigned int flags)
        {
            char* value = nullptr;
            if (Curl().url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr)
                return {};
            std::string result(value);
            Curl().free(value);
            return result;
        }

        // The static makes this run once for the process. The queue's constructor and Configure
        // both come through here, and whichever is first does the work.
        void EnsureGlobalInit()
        {
            static const bool s_Initialized = Curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
            (void)s_Initialized;
        }

        // Which check of the server's certificate failed, in words a player
        // may be shown.
        const char* ChainErrorReason(int error)
        {
            switch (error)
            {
                case X509_V_ERR_CERT_HAS_EXPIRED: return "the server's certificate has expired";
                case X509_V_ERR_CERT_NOT_YET_VALID: return "the server's certificate is not valid yet";
                case X509_V_ERR_HOSTNAME_MISMATCH:
                case X509_V_ERR_IP_ADDRESS_MISMATCH: return "the server's certificate is for another host";
                case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return "the server's certificate is self-signed";
                case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
                case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
                case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
                case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
                case X509_V_ERR_CERT_UNTRUSTED: return "the server's certificate comes from an unknown root";
                case X509_V_ERR_CERT_REVOKED: return "the server's certificate has been revoked";
                case X509_V_ERR_EE_KEY_TOO_SMALL:
                case X509_V_ERR_CA_KEY_TOO_SMALL:
                case X509_V_ERR_CA_MD_TOO_WEAK: return "the server's certificate is too weak";
                case X509_V_ERR_INVALID_PURPOSE: return "the server's certificate is not for a server";
                default: return "the server's certificate could not be verified";
            }
        }

        // Decides whether a delegate gets a say: OnVerifyChain asks it about a recoverable
        // failure, while a fatal one keeps the library's verdict unasked. An expired certificate
        // can therefore be accepted by a delegate; a revoked one falls to the default and cannot.
        TrustResult ClassifyChainError(int error)
        {
            switch (error)
            {
                case X509_V_OK: return TrustResult::kProceed;
                // Faults a user may overrule: an unknown root, dates, names, weak keys.
                case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
                case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
                case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
                case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
                case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
                case X509_V_ERR_CERT_UNTRUSTED:
                case X509_V_ERR_CERT_HAS_EXPIRED:
                case X509_V_ERR_CERT_NOT_YET_VALID:
                case X509_V_ERR_HOSTNAME_MISMATCH:
                case X509_V_ERR_IP_ADDRESS_MISMATCH:
                case X509_V_ERR_INVALID_PURPOSE:
                case X509_V_ERR_EE_KEY_TOO_SMALL:
                case X509_V_ERR_CA_KEY_TOO_SMALL:
                case X509_V_ERR_CA_MD_TOO_WEAK: return TrustResult::kRecoverableFailure;
                default: return TrustResult::kFatalFailure;
            }
        }

        // The handshake's failure in words: a server that offers only versions
        // below 1.2 is the case worth naming; otherwise the TLS library's words.
        bool Mentions(const std::string& text, std::initializer_list<const char*> phrases)
        {
            for (const char* phrase : phrases)
                if (text.find(phrase) != std::string::npos)
                    return true;
            return false;
        }

        // Works on the text in curl's error buffer, since CURLE_SSL_CONNECT_ERROR alone does not
        // tell these cases apart. Text that matches no phrase is passed on behind a general
        // sentence, and an empty text leaves just that sentence.
        std::string HandshakeFailureReason(const char* libraryText)
        {
            const std::string text = libraryText != nullptr ? libraryText : "";
            // The library reads the first bytes of a server that does not
            // speak TLS at all (a plain http port) as a record of an unknown
            // version: that is no old protocol, the answer was not TLS.
            if (Mentions(text, {"wrong version number"}))
                return "the server did not answer in TLS";
            if (Mentions(text, {"unsupported protocol", "protocol version", "no protocols available"}))
                return "the server offers no TLS version from 1.2 up";
            return text.empty() ? "the secure connection could not be made" : "the secure connection could not be made: " + text;
        }

        // A stream that ends after its handshake: the server's alert says why
        // where it sent one (a TLS 1.3 server checks a client's certificate
        // only once the client has finished, so its refusal arrives here).
        std::string ConnectionLostReason(CURLcode code, const char* libraryText)
        {
            const std::string text = libraryText != nullptr ? libraryText : "";
            if (Mentions(text, {"certificate required"}))
                return "the server asks for a client certificate, which is never sent";
            // The library's words for any other alert: "... alert <what>, errno N".
            const size_t alert = text.find(" alert ");
            if (alert != std::string::npos)
            {
                // Skips the seven characters of " alert " and stops before the comma: "... alert
                // handshake failure, errno 0" gives "handshake failure". Without a comma npos is
                // passed as the count, which substr reads as the rest of the text.
                const size_t from = alert + 7;
                const size_t to = text.find(',', from);
                return "the server ended the secure connection: " + text.substr(from, to == std::string::npos ? to : to - from);
            }
            if (code == CURLE_GOT_NOTHING)
                return "the server closed the connection without an answer";
            if (code == CURLE_PARTIAL_FILE)
                return "the server closed the connection before the whole answer came";
            return text.empty() ? "the connection was lost" : "the connection was lost: " + text;
        }
    } // namespace

    // Folds curl's result codes into the smaller set of platform codes that DidFail reports.
    // Complete calls it only for a failed transfer; CURLE_OK has no case of its own and would land
    // in the default like any code not listed.
    int64_t PlatformErrorForCurl(int curlCode)
    {
        switch (curlCode)
        {
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT: return kErrorUnsupportedUrl;
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST: return kErrorCannotFindHost;
            case CURLE_COULDNT_CONNECT: return kErrorCannotConnectToHost;
            case CURLE_OPERATION_TIMEDOUT: return kErrorTimedOut;
            case CURLE_GOT_NOTHING:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
            case CURLE_PARTIAL_FILE: return kErrorConnectionLost;
            case CURLE_WEIRD_SERVER_REPLY:
            case CURLE_HTTP2:
            case CURLE_BAD_CONTENT_ENCODING: return kErrorBadServerResponse;
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_ENGINE_NOTFOUND:
            case CURLE_SSL_ENGINE_SETFAILED:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_SHUTDOWN_FAILED: return kErrorSecureConnectionFailed;
            // Faults of the certificate get a code of their own, apart from the handshake failures
            // above, so a delegate can tell an untrusted server from a connection that could not
            // be secured.
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS: return kErrorServerCertificateUntrusted;
            // OnRead causes this one when it aborts an upload. After a Cancel the delegate does
            // not hear of it, as Complete looks at the cancel flag first.
            case CURLE_ABORTED_BY_CALLBACK: return kErrorCancelled;
            default: return kErrorNotConnected;
        }
    }

    // The first match wins when a name is repeated, and null means there is none. The pointer goes
    // into headers, so it is good only until the response is changed or replaced.
    const std::string* Response::Header(const char* name) const
    {
        for (const auto& header : headers)
            if (EqualsIgnoringCase(header.first, name))
                return &header.second;
        return nullptr;
    }

    // A delegate that does not override this leaves the decision to the library: OnVerifyChain
    // then returns what X509_verify_cert answered.
    ChallengeAnswer ConnectionDelegate::ServerTrustChallenge(TrustResult, const std::vector<uint8_t>&)
    {
        return ChallengeAnswer::kDefaultHandling;
    }

    // With this answer a 401 is handed on as an ordinary response, its body included.
    ChallengeAnswer ConnectionDelegate::AuthenticationChallenge(const Response&, int32_t, Credential&)
    {
        return ChallengeAnswer::kDefaultHandling;
    }

    // Takes what fits and returns how much that was, so the writer must keep the rest and offer it
    // again: with room for 100 bytes, a write of 300 stores 100 and returns 100. A return of 0 can
    // mean full as well as closed; IsClosed tells them apart.
    size_t BodyStream::Write(const uint8_t* bytes, size_t length)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Closed)
            return 0;
        const size_t n = std::min(length, kCapacity - m_Size);
        memcpy(m_Bytes + m_Size, bytes, n);
        m_Size += n;
        return n;
    }

    // Stops further writes only. Bytes already stored can still be read, so the stream is used up
    // once it is both closed and empty.
    void BodyStream::Close()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Closed = true;
    }

    // Takes bytes from the front and moves the rest down, so unread data starts at m_Bytes[0] and
    // Write can append at m_Size. With 10 bytes held, a read of 4 leaves 6 at the front. The two
    // ranges may overlap, hence memmove.
    size_t BodyStream::Read(uint8_t* buffer, size_t length)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const size_t n = std::min(length, m_Size);
        memcpy(buffer, m_Bytes, n);
        memmove(m_Bytes, m_Bytes + n, m_Size - n);
        m_Size -= n;
        return n;
    }

    // A snapshot, like IsEmpty: the other side may change the state as soon as the lock is let go.
    bool BodyStream::IsClosed()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Closed;
    }

    bool BodyStream::IsEmpty()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Size == 0;
    }

    // One transfer as the queue runs it. The queue and the connection share
    // it, so a connection let go of inside its own callback leaves the easy
    // handle to the queue, which frees it after the callback.
    struct Connection::Transfer
    {
        // Filled by the Connection's constructor before the queue knows the transfer, so the queue
        // thread reads it without a lock.
        Request request;
        // Not owned. Call passes it on only while the transfer is not cancelled, and Detach clears
        // it at the end.
        ConnectionDelegate* delegate = nullptr;
        // Delegate calls under way (a call may make another). Detach waits
        // for none; no lock is held across a call, so a delegate that takes
        // its owner's locks sets no order against this layer.
        std::atomic<int32_t> activeCalls{0};
        // Set by Cancel and not cleared again, so a cancelled transfer cannot be started a second
        // time. The queue looks at it each round, and the callbacks that move data look at it
        // before they work.
        std::atomic<bool> cancelled{false};
        // Created by Configure and freed by Release, both on the queue thread; null outside that
        // span.
        CURL* easy = nullptr;
        // curl keeps a pointer to this list and to resolveList and makes no copy, so both must
        // live as long as the easy handle.
        curl_slist* headerList = nullptr;
        // The test resolver's answer, handed to curl in place of a lookup.
        curl_slist* resolveList = nullptr;

        // Filled line by line by OnHeader. It starts afresh after an interim answer and for each
        // new attempt.
        Response response;
        // Once set, further header lines are taken as trailers and body bytes may go to the
        // delegate; before that OnBody refuses them.
        bool responseDelivered = false;
        // Marks WillRedirect as the last word on this transfer: Complete then passes over the
        // error curl reports for the stopped header callback.
        bool redirected = false;
        // Tells Complete that the attempt was stopped on purpose and is to be sent again.
        bool retryWithCredential = false;
        // Counts challenges over all attempts, so ResetForHop leaves it alone. The delegate is
        // given the value before it is raised: 0 at the first challenge, 1 at the second.
        int32_t authFailures = 0;
        Credential credential;
        bool hasCredential = false;
        // A failure decided by us (a refused URL, a cancelled challenge); wins over curl's.
        int64_t failCode = 0;
        // The chain check's error in the last handshake (X509_V_OK when it
        // passed or a delegate accepted the chain).
        int chainError = X509_V_OK;
        // curl's own words on the last failure, for a reason no code gives.
        char errorText[CURL_ERROR_SIZE] = {};
        // The next byte of request.body to hand to curl; a stream keeps its own position and does
        // not use it. bodySent grows for both kinds and is the total the delegate is told.
        size_t bodyOffset = 0;
        uint64_t bodySent = 0;
        int socketUses = 0;

        // Runs f on the delegate unless the transfer is cancelled or has none, and answers whether
        // it ran. Callers take false as the sign to stop the transfer. f must not keep the
        // reference, since the delegate may be freed once Detach has returned.
        template <typename F>
        bool Call(F&& f)
        {
            // Counted before cancelled is read: either Detach sees the call
            // and waits for it, or the call sees the cancel and stays away.
            activeCalls.fetch_add(1);
            const bool go = !cancelled.load() && delegate != nullptr;
            if (go)
                f(*delegate);
            // fetch_sub answers the count before the change, so 1 means the last call has left. A
            // call nested in another goes from 2 to 1 and wakes nobody, as the outer one is still
            // inside the delegate.
            if (activeCalls.fetch_sub(1) == 1)
                activeCalls.notify_all();
            return go;
        }

        // A stream counts as a body even while it holds nothing.
        bool HasBody() const { return request.bodyStream != nullptr || !request.body.empty(); }

        // The reasons a request never reaches the network.
        int64_t RefusalCode()
        {
            // Besides judging the URL this may fill resolveList, so it has to run before
            // Configure, which hands that list to curl.
            CURLU* url = Curl().url();
            int64_t code = 0;
            // With flags 0 the parser guesses no scheme and takes only those curl supports, so a
            // bare "host/path" is refused here.
            if (Curl().url_set(url, CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK)
                code = kErrorUnsupportedUrl;
            else
            {
                const std::string scheme = UrlPart(url, CURLUPART_SCHEME, 0);
                // The host of an IPv6 URL keeps its brackets, which is why "[::1]" is compared
                // with them. The name localhost is not among the exceptions, so plain http to it
                // is refused.
                const std::string host = UrlPart(url, CURLUPART_HOST, 0);
                if (scheme != "http" && scheme != "https")
                    code = kErrorUnsupportedUrl;
                // Plain http only on this machine; everything else goes over checked TLS.
                else if (scheme == "http" && host != "127.0.0.1" && host != "[::1]")
                    code = kErrorSecureConnectionRequired;
                else if (const HostResolver resolver = s_HostResolver.load(); resolver != nullptr && !IsNumericHost(host))
                {
                    // Runs on the queue thread, so the other transfers wait until the resolver
                    // answers.
                    const std::string address = resolver(host);
                    if (address.empty())
                        code = kErrorCannotFindHost;
                    else
                    {
                        const std::string port = UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
                        resolveList = Curl().slist_append(resolveList, (host + ":" + port + ":" + address).c_str());
                    }
                }
            }
            Curl().url_cleanup(url);
            return code;
        }

        // Puts the state of one attempt back to its start, so a retry reads the body from byte 0
        // and waits for a new response. The credential, the challenge count and the easy handle
        // are kept, as the retry builds on them.
        void ResetForHop()
        {
            response = Response();
            response.url = request.url;
            responseDelivered = false;
            redirected = false;
            retryWithCredential = false;
            bodyOffset = 0;
            bodySent = 0;
            errorText[0] = '\0';
        }

        // Sets up the easy handle for a request that RefusalCode let through. False means curl
        // gave no handle, which Run reports as kErrorNotConnected. A retry keeps the handle and
        // its options and does not come through here again.
        bool Configure()
        {
            EnsureGlobalInit();
            easy = Curl().easy_init();
            if (easy == nullptr)
                return false;
            ResetForHop();
            Curl().easy_setopt(easy, CURLOPT_PRIVATE, this);
            Curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
            // Holds curl to the same two schemes that RefusalCode accepts.
            Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            // HeadersComplete reports a redirect and ends the transfer. The target is fetched only
            // if a new request is made for it, and that one passes RefusalCode like any other.
            Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            // An empty string turns proxies off, also those curl would otherwise take from
            // environment variables.
            Curl().easy_setopt(easy, CURLOPT_PROXY, "");
            // Keeps curl from using signals for time-outs, which do not suit a process with
            // several threads.
            Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            // This asks for the chain check, the next line for the match of host and certificate.
            // A delegate can overrule the chain check in OnVerifyChain; curl matches the name
            // itself after the handshake.
            Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            // Names the lowest version allowed, so 1.3 is still negotiated where the server has
            // it.
            Curl().easy_setopt(easy, CURLOPT_SSLVERSION, (long)CURL_SSLVERSION_TLSv1_2);
            // curl calls this with each new TLS context before the handshake, which is the moment
            // to put OnVerifyChain in place.
            Curl().easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Transfer::OnSslContext);
            Curl().easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
            // curl keeps this pointer and writes through it later, so the buffer is a member with
            // room for CURL_ERROR_SIZE characters, not a local.
            Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
            // A resumed session or a kept connection skips the chain check, so
            // nothing checked by a delegate's own rule is kept for others.
            Curl().easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
            // Read once for each transfer: a root set later counts for transfers configured after
            // it, not for those already running.
            const std::string extraRoot = ExtraRootPem();
            if (request.wantsServerTrustChallenge || !extraRoot.empty())
            {
                // The first option keeps this transfer off a connection that was checked under
                // other rules; the second closes its connection afterwards, so no other transfer
                // picks it up.
                Curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
                Curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
            }
            if (!extraRoot.empty())
            {
                // CURL_BLOB_COPY makes curl take its own copy, which is needed because extraRoot
                // ends with this function.
                curl_blob blob{const_cast<char*>(extraRoot.data()), extraRoot.size(), CURL_BLOB_COPY};
                Curl().easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
            }
            Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
            Curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);
            Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
            Curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
            // Any value below zero means no socket was given, as 0 is a valid descriptor. The two
            // callbacks make curl use the given socket and leave out its own connect.
            if (request.connectedSocket >= 0)
            {
                Curl().easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
                Curl().easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
                Curl().easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &Transfer::OnSocketOptions);
            }
            // A value of 0, or one from 0x7fffffff up, sets nothing here and leaves curl's
            // defaults in force.
            if (request.timeoutSeconds > 0 && request.timeoutSeconds < 0x7fffffffu)
            {
                // The time-out is idle time, as the system connection counts it.
                Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, (long)request.timeoutSeconds);
                // Fewer than 1 byte a second for the whole time ends the transfer with
                // CURLE_OPERATION_TIMEDOUT. With 30 seconds set, an answer that trickles in at 10
                // bytes a second goes on, however long it takes, while one that stands still for
                // 30 seconds fails.
                Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
                Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, (long)request.timeoutSeconds);
            }

            bool hasContentType = false;
            for (const auto& header : request.headers)
            {
                // A line break would let one header start another line of the request, and a colon
                // in the name would move the point where the name ends. Such a header is left out
                // and the request goes on without it.
                if (header.first.empty() || HasLineBreak(header.first) || HasLineBreak(header.second) ||
                    header.first.find(':') != std::string::npos)
                    continue;
                if (EqualsIgnoringCase(header.first, "Content-Type"))
                    hasContentType = true;
                // curl reads "Name: value" as a header to send, "Name;" as one to send with an
                // empty value, and "Name:" as one to leave out. An empty value therefore has to be
                // written with the semicolon.
                const std::string line =
                    header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
                headerList = Curl().slist_append(headerList, line.c_str());
            }
            // The system connection adds neither of these on its own.
            headerList = Curl().slist_append(headerList, "Expect:");
            // With CURLOPT_POST curl would add a form content type of its own; the bare name with
            // its colon takes that out.
            if (!hasContentType)
                headerList = Curl().slist_append(headerList, "Content-Type:");

            const std::string& method = request.method;
            // HEAD is tested before the body, so a body given with it is not sent. CURLOPT_NOBODY
            // also tells curl not to wait for a body in the answer, which a custom method name
            // alone would not.
            if (method == "HEAD")
                Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
            else if (HasBody())
            {
                // The POST mode makes curl send a body through OnRead. For other methods
                // CURLOPT_CUSTOMREQUEST changes only the word on the request line, so a PUT runs
                // as a POST that says PUT.
                Curl().easy_setopt(easy, CURLOPT_POST, 1L);
                if (method != "POST")
                    Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
                Curl().easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::OnRead);
                Curl().easy_setopt(easy, CURLOPT_READDATA, this);
                Curl().easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Transfer::OnSeek);
                Curl().easy_setopt(easy, CURLOPT_SEEKDATA, this);
                // A stream's length is not known beforehand, so it is sent in chunks. A body in
                // memory announces its size, which lets curl send a Content-Length.
                if (request.bodyStream != nullptr)
                    headerList = Curl().slist_append(headerList, "Transfer-Encoding: chunked");
                else
                    Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.body.size());
            }
            else if (method != "GET")
                Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            // Set after the last append, so curl gets the head of the finished list.
            Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
            if (resolveList != nullptr)
                Curl().easy_setopt(easy, CURLOPT_RESOLVE, resolveList);
            ApplyCredential();
            return true;
        }

        // Does nothing until HeadersComplete has stored a credential. Configure calls it for the
        // first attempt and Run calls it before a repeated one.
        void ApplyCredential()
        {
            if (!hasCredential)
                return;
            Curl().easy_setopt(easy, CURLOPT_USERNAME, credential.user.c_str());
            Curl().easy_setopt(easy, CURLOPT_PASSWORD, credential.password.c_str());
            const std::string* challenge = response.Header("WWW-Authenticate");
            const bool basic = challenge == nullptr || StartsWithIgnoringCase(*challenge, "Basic");
            Curl().easy_setopt(easy, CURLOPT_HTTPAUTH, basic ? (long)CURLAUTH_BASIC : (long)CURLAUTH_ANYSAFE);
        }

        // The handle goes first, as it still points at the two lists. Everything is set to null,
        // so a second call does nothing, and a transfer refused before Configure can be released
        // as well. It must not run inside a curl callback of the same handle.
        void Release()
        {
            if (easy != nullptr)
                Curl().easy_cleanup(easy);
            easy = nullptr;
            Curl().slist_free_all(headerList);
            headerList = nullptr;
            Curl().slist_free_all(resolveList);
            resolveList = nullptr;
        }

        // The end of a response's header block: redirect, challenge or response.
        bool HeadersComplete()
        {
            // From here on true lets the transfer continue and false makes OnHeader stop it. Where
            // curl has a status of its own, that replaces the one OnHeader read from the status
            // line.
            long status = 0;
            Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (status > 0)
                response.status = status;
            if (response.status >= 100 && response.status < 200)
            {
                // An interim answer; the real one follows.
                const std::string url = response.url;
                // The headers of a 103 must not turn up in the real response. The URL is carried
                // over because only ResetForHop sets it, once for each attempt.
                response = Response();
                response.url = url;
                return true;
            }
            if (const std::string* length = response.Header("Content-Length"))
                response.expectedContentLength = ParseContentLength(*length);

            const std::string* location = response.Header("Location");
            if (IsRedirectStatus(response.status) && location != nullptr)
            {
                // A relative target is resolved against the request's URL: for a request to /a/b,
                // a Location of "c" becomes /a/c on the same host. If that fails the target is
                // empty, and the 3xx goes to the delegate as an ordinary response.
                const std::string target = ResolveReference(request.url, *location);
                if (!target.empty())
                {
                    // The change is made on a copy, so the delegate reads an absolute Location and
                    // the response itself stays as received.
                    Response redirect = response;
                    for (auto& header : redirect.headers)
                        if (EqualsIgnoringCase(header.first, "Location"))
                            header.second = target;
                    redirected = true;
                    Call([&](ConnectionDelegate& d) { d.WillRedirect(redirect); });
                    return false;
                }
            }
            // A 401 that names no scheme gives the delegate nothing to answer, so it is delivered
            // as an ordinary response.
            if (response.status == 401 && response.Header("WWW-Authenticate") != nullptr)
            {
                Credential offered;
                ChallengeAnswer answer = ChallengeAnswer::kCancel;
                // False means the transfer was cancelled and no answer was given, so the challenge
                // is not counted.
                if (!Call([&](ConnectionDelegate& d) { answer = d.AuthenticationChallenge(response, authFailures, offered); }))
                    return false;
                ++authFailures;
                // A streamed body cannot be sent a second time.
                if (answer == ChallengeAnswer::kUseCredential && request.bodyStream != nullptr)
                    answer = ChallengeAnswer::kCancel;
                if (answer == ChallengeAnswer::kUseCredential)
                {
                    // Keeps the credential for the next attempt and stops this one, the unread
                    // body included. Complete sees the flag, and Run puts the same handle back.
                    credential = std::move(offered);
                    hasCredential = true;
                    retryWithCredential = true;
                    return false;
                }
                if (answer == ChallengeAnswer::kCancel)
                {
                    // Returning false makes curl report an error of its own; failCode is set so
                    // that Complete reports the refused challenge in its place.
                    failCode = kErrorUserCancelledAuthentication;
                    return false;
                }
            }
            // Ordinary responses end up here, and so do a 401 with default handling and a redirect
            // without a usable target.
            responseDelivered = true;
            return Call([&](ConnectionDelegate& d) { d.DidReceiveResponse(response); });
        }

        // curl calls this once for each header line, the status line and the closing blank line
        // included. Any return other than the full length stops the transfer, so 0 is used to stop
        // and unusable lines still answer length.
        static size_t OnHeader(char* data, size_t size, size_t count, void* user)
        {
            Transfer& t = *static_cast<Transfer*>(user);
            const size_t length = size * count;
            if (t.cancelled.load())
                return 0;
            // Trailers of a chunked body.
            if (t.responseDelivered)
                return length;
            const char* end = data + length;
            // A status line opens a new block, for instance after an interim answer, so headers
            // gathered before it are dropped.
            if (length >= 5 && memcmp(data, "HTTP/", 5) == 0)
            {
                t.response.headers.clear();
                // Reads the digits after the first space: "HTTP/1.1 404 Not Found" and "HTTP/2
                // 404" both give 404. Without a space p starts at end and the status stays 0. The
                // search is bounded by length, as curl does not end the line with a zero.
                const char* space = static_cast<const char*>(memchr(data, ' ', length));
                t.response.status = 0;
                for (const char* p = space != nullptr ? space + 1 : end; p < end && *p >= '0' && *p <= '9'; ++p)
                    t.response.status = t.response.status * 10 + (*p - '0');
                return length;
            }
            const std::string line = Trim(data, end);
            if (line.empty())
                return t.HeadersComplete() ? length : 0;
            // Looks at the raw bytes, since Trim has already taken the leading blank off line. The
            // line is not empty here, so data[0] exists.
            if ((data[0] == ' ' || data[0] == '\t') && !t.response.headers.empty())
            {
                // A folded line continues the previous value.
                t.response.headers.back().second += " " + line;
                return length;
            }
            // Only the first colon divides name and value, so a value such as "host:80" stays
            // whole. A line without a name is passed over and does not fail the transfer.
            const size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0)
                return length;
            t.response.headers.emplace_back(Trim(line.data(), line.data() + colon),
                                            Trim(line.data() + colon + 1, line.data() + line.size()));
            return length;
        }

        // curl calls this for each piece of the body as it arrives. The bytes belong to curl and
        // last only for the call, so a delegate copies what it wants to keep. DidReceiveData
        // cannot come before DidReceiveResponse, because data is refused until the response has
        // been delivered.
        static size_t OnBody(char* data, size_t size, size_t count, void* user)
        {
            Transfer& t = *static_cast<Transfer*>(user);
            const size_t length = size * count;
            if (t.cancelled.load() || t.redirected || !t.responseDelivered)
                return 0;
            if (!t.Call([&](ConnectionDelegate& d) { d.DidReceiveData(reinterpret_cast<const uint8_t*>(data), length); }))
                return 0;
            return length;
        }

        static size_t OnRead(char* buffer, size_t size, size_t count, void* user)
        {
            Transfer& t = *static_cast<Transfer*>(user);
            if (t.cancelled.load())
                return CURL_READFUNC_ABORT;
            const size_t room = size * count;
            size_t n = 0;
            uint64_t expected = 0;
            // The stream may give less than there is room for, but a read that finds it empty
            // returns 0, which ends the upload. The writer must therefore refill it before it runs
            // dry, at the latest in the DidSendBodyData call below.
            if (t.request.bodyStream != nullptr)
                n = t.request.bodyStream->Read(reinterpret_cast<uint8_t*>(buffer), room);
            else
            {
                // bodyOffset stays within the body, as n is capped here and OnSeek checks its
                // offset, so the subtraction cannot wrap. With room for 4096, a body of 10000
                // bytes goes out as 4096, 4096 and 1808, and the next call returns 0. For a stream
                // expected stays 0, as its total is not known.
                expected = t.request.body.size();
                n = std::min(room, t.request.body.size() - t.bodyOffset);
                memcpy(buffer, t.request.body.data() + t.bodyOffset, n);
                t.bodyOffset += n;
            }
            if (n == 0)
                return 0;
            t.bodySent += n;
            // The delegate may refill the stream from here.
            if (!t.Call([&](ConnectionDelegate& d) { d.DidSendBodyData(n, t.bodySent, expected); }))
                return CURL_READFUNC_ABORT;
            return n;
        }

        // Lets curl go back when it has to send the body again. Only a body in memory can do that,
        // as bytes read from a stream are gone. An offset equal to the size is allowed and leaves
        // nothing to read. bodySent moves along, so the progress told to the delegate can drop.
        static int OnSeek(void* user, curl_off_t offset, int origin)
        {
            Transfer& t = *static_cast<Transfer*>(user);
            if (t.request.bodyStream != nullptr || origin != SEEK_SET || offset < 0 ||
                (uint64_t)offset > t.request.body.size())
                return CURL_SEEKFUNC_CANTSEEK;
            t.bodyOffset = (size_t)offset;
            t.bodySent = (uint64_t)offset;
            return CURL_SEEKFUNC_OK;
        }

        static curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr*)
        {
            Transfer& t = *static_cast<Transfer*>(user);
            // The given socket serves one connection; curl closes it.
            if (t.socketUses++ > 0)
                return CURL_SOCKET_BAD;
            return t.request.connectedSocket;
        }

        // Tells curl that the socket is connected already, so it skips its own connect.
        static int OnSocketOptions(void*, curl_socket_t, curlsocktype) { return CURL_SOCKOPT_ALREADY_CONNECTED; }

        static CURLcode OnSslContext(CURL*, void* context, void* user)
        {
            SSL_CTX* ssl = static_cast<SSL_CTX*>(context);
            // The callback takes the place of OpenSSL's whole chain check, so OnVerifyChain has to
            // call X509_verify_cert itself. user is the Transfer given with CURLOPT_SSL_CTX_DATA.
            Ssl().SSL_CTX_set_cert_verify_callback(ssl, &Transfer::OnVerifyChain, user);
            // A server's request for a second handshake is answered with a
            // warning and the stream goes on: a renegotiation would swap the
            // checked peer for one checked again mid-stream, and nothing here
            // needs one (the engine's own TLS layer refuses it alike).
            Ssl().SSL_CTX_set_options(ssl, SSL_OP_NO_RENEGOTIATION);
            return CURLE_OK;
        }

        // The server-trust step, inside the handshake.
        static int OnVerifyChain(X509_STORE_CTX* store, void* user)
        {
            Transfer& t = *static_cast<Transfer*>(user);
            // Comes first, as it builds the chain and sets the error the lines below read. Only 1
            // means verified; 0 and negative values are both failures.
            const int verified = Ssl().X509_verify_cert(store);
            t.chainError = verified == 1 ? X509_V_OK : Ssl().X509_STORE_CTX_get_error(store);
            // Without a wanted challenge the library's verdict stands. chainError is already
            // stored by then, so FailureReason can still name the fault.
            if (!t.request.wantsServerTrustChallenge)
                return verified;
            const TrustResult result =
                verified == 1 ? TrustResult::kProceed : ClassifyChainError(Ssl().X509_STORE_CTX_get_error(store));
            // Only a result a delegate may decide on goes further; a fatal one is turned down
            // without asking it.
            if (result != TrustResult::kProceed && result != TrustResult::kUnspecified &&
                result != TrustResult::kRecoverableFailure)
                return verified;
            X509* leaf = Ssl().X509_STORE_CTX_get0_cert(store);
            std::vector<uint8_t> der;
            // i2d_X509 is called twice: with null it only answers the size, then it writes. The
            // second call moves the pointer it is given past the written bytes, so it gets the
            // separate variable out.
            const int length = leaf != nullptr ? Ssl().i2d_X509(leaf, nullptr) : 0;
            if (length > 0)
            {
                der.resize((size_t)length);
                unsigned char* out = der.data();
                Ssl().i2d_X509(leaf, &out);
            }
            // Starts as a refusal and stays one when there is no leaf, when it could not be
            // encoded, or when the transfer was cancelled and the delegate was not asked.
            ChallengeAnswer answer = ChallengeAnswer::kCancel;
            if (!der.empty())
                t.Call([&](ConnectionDelegate& d) { answer = d.ServerTrustChallenge(result, der); });
            if (answer == ChallengeAnswer::kUseCredential)
            {
                // Returning 1 is not enough: curl asks the connection for its verify result after
                // the handshake, and that is taken from this error.
                Ssl().X509_STORE_CTX_set_error(store, X509_V_OK);
                t.chainError = X509_V_OK;
                return 1;
            }
            if (answer == ChallengeAnswer::kDefaultHandling)
                return verified;
            // Makes Complete report a cancelled challenge rather than an untrusted certificate.
            t.failCode = kErrorUserCancelledAuthentication;
            Ssl().X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
            return 0;
        }

        // Answers true when the transfer goes on (sent again with a credential).
        bool Complete(CURLcode code)
        {
            // Tested before the code is looked at, because curl reports the stopped attempt as an
            // error although the retry was planned.
            if (retryWithCredential && failCode == 0 && !cancelled.load())
                return true;
            // After a cancel or a redirect the delegate hears nothing more about this transfer.
            if (cancelled.load() || redirected)
                return false;
            // A failure decided here wins over curl's code, whatever that is. CURLE_OK is passed
            // on purpose, so that FailureReason does not describe the error curl made of the stop.
            if (failCode != 0)
                Call([&](ConnectionDelegate& d) { d.DidFail(failCode, FailureReason(failCode, CURLE_OK)); });
            else if (code == CURLE_OK)
            {
                // Covers a transfer that ended well without a closing blank line having been seen:
                // the response still has to reach the delegate before DidFinishLoading.
                if (!responseDelivered && !HeadersComplete())
                    return false;
                Call([&](ConnectionDelegate& d) { d.DidFinishLoading(); });
            }
            else
            {
                const int64_t platformCode = PlatformErrorForCurl(code);
                Call([&](ConnectionDelegate& d) { d.DidFail(platformCode, FailureReason(platformCode, code)); });
            }
            return false;
        }

        // Refused plain http is known by its platform code alone, as curl was not asked, so it is
        // tested before the switch. An empty string means there are no words beyond the code
        // itself.
        std::string FailureReason(int64_t platformCode, CURLcode code) const
        {
            if (platformCode == kErrorSecureConnectionRequired)
                return "plain http is allowed only to this machine (127.0.0.1 or [::1]); other hosts need https";
            switch (code)
            {
                // A chain that passed fails afterwards only for its name:
                // curl checks the host itself once the handshake is done.
                case CURLE_PEER_FAILED_VERIFICATION:
                    return chainError != X509_V_OK ? ChainErrorReason(chainError)
                                                   : "the server's certificate is for another host";
                case CURLE_SSL_CACERT_BADFILE: return "the trusted roots could not be read";
                case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return "the server's key is not the one expected";
                case CURLE_SSL_INVALIDCERTSTATUS: return "the server's certificate status is not good";
                case CURLE_SSL_CONNECT_ERROR: return HandshakeFailureReason(errorText);
                case CURLE_GOT_NOTHING:
                case CURLE_SEND_ERROR:
                case CURLE_RECV_ERROR:
                case CURLE_PARTIAL_FILE: return ConnectionLostReason(code, errorText);
                default: return {};
            }
        }
    };

    namespace
    {
        // The connection queue: one thread that runs every transfer.
        class ConnectionQueue
        {
        public:
            using TransferRef = std::shared_ptr<Connection::Transfer>;

            static ConnectionQueue& Get()
            {
                // Never destroyed: transfers may still run while the process exits.
                static ConnectionQueue* s_Queue = new ConnectionQueue();
                return *s_Queue;
            }

            // May be called from any thread, a delegate call on the queue thread included, as the
            // queue holds m_Lock only for a moment and not across callbacks.
            void Add(TransferRef transfer)
            {
                {
                    std::lock_guard<std::mutex> lock(m_Lock);
                    m_Incoming.push_back(std::move(transfer));
                }
                Wake();
            }

            // curl_multi_wakeup may be called from any thread, unlike the other calls on m_Multi,
            // which stay on the queue thread once it runs. A wake-up sent while the queue is busy
            // is not lost: the next multi_poll returns at once.
            void Wake() { Curl().multi_wakeup(m_Multi); }
            bool IsQueueThread() const { return std::this_thread::get_id() == m_ThreadId; }

        private:
            ConnectionQueue()
            {
                EnsureGlobalInit();
                // Made before the thread starts, so Run can use it without a lock.
                m_Multi = Curl().multi_init();
                std::thread thread([this] { Run(); });
                m_ThreadId = thread.get_id();
                // Run does not return, so there is nothing to join.
                thread.detach();
            }

            void Drop(size_t index)
            {
                // Holds a reference of its own: erasing the entry may let go of the last other
                // one, and the handle is still needed below.
                TransferRef transfer = m_Active[index];
                m_Active.erase(m_Active.begin() + (ptrdiff_t)index);
                // The handle has to leave the multi handle before Release cleans it up.
                Curl().multi_remove_handle(m_Multi, transfer->easy);
                transfer->Release();
            }

            void Run()
            {
                // Each round takes in new transfers, drops cancelled ones, lets curl work, deals
                // with the finished ones and then sleeps. Delegates are called on this thread, so
                // one that blocks holds up every other transfer.
                for (;;)
                {
                    std::vector<TransferRef> incoming;
                    {
                        std::lock_guard<std::mutex> lock(m_Lock);
                        // Swapping under the lock empties m_Incoming and lets the work below run
                        // without it, so a delegate can start another connection from inside a
                        // call.
                        incoming.swap(m_Incoming);
                    }
                    for (TransferRef& transfer : incoming)
                    {
                        // Nothing has been set up for it yet, so there is nothing to release, and
                        // the delegate is not told.
                        if (transfer->cancelled.load())
                            continue;
                        transfer->failCode = transfer->RefusalCode();
                        if (transfer->failCode != 0 || !transfer->Configure())
                        {
                            if (transfer->failCode == 0)
                                transfer->failCode = kErrorNotConnected;
                            // CURLE_OK does not mean success here: failCode is set, so Complete
                            // goes to DidFail.
                            transfer->Complete(CURLE_OK);
                            transfer->Release();
                            continue;
                        }
                        Curl().multi_add_handle(m_Multi, transfer->easy);
                        m_Active.push_back(transfer);
                    }
                    // Runs backwards because Drop erases entry i and moves the later ones down. It
                    // comes before multi_perform, so curl does no more work for a cancelled
                    // transfer.
                    for (size_t i = m_Active.size(); i-- > 0;)
                        if (m_Active[i]->cancelled.load())
                            Drop(i);

                    int running = 0;
                    // The header, body, read and certificate callbacks run inside this call, and
                    // they note in the Transfer why they stopped it.
                    Curl().multi_perform(m_Multi, &running);
                    int left = 0;
                    while (CURLMsg* message = Curl().multi_info_read(m_Multi, &left))
                    {
                        if (message->msg != CURLMSG_DONE)
                            continue;
                        // Code and handle are copied out first, as the message is no longer valid
                        // once its handle has been removed.
                        const CURLcode code = message->data.result;
                        CURL* easy = message->easy_handle;
                        for (size_t i = 0; i < m_Active.size(); ++i)
                        {
                            if (m_Active[i]->easy != easy)
                                continue;
                            // Complete may call a delegate that destroys its Connection, so the
                            // queue needs a reference that does not depend on the owner.
                            TransferRef transfer = m_Active[i];
                            if (transfer->Complete(code))
                            {
                                // The same request again, with the credential.
                                Curl().multi_remove_handle(m_Multi, easy);
                                // A finished handle starts again only after it has been removed
                                // and added once more. The reset stands in between, so that OnRead
                                // begins at the first byte and no flag of the stopped attempt is
                                // left.
                                transfer->ResetForHop();
                                transfer->ApplyCredential();
                                Curl().multi_add_handle(m_Multi, easy);
                            }
                            else
                                Drop(i);
                            // Drop may have shifted the entries, so the index is not used any
                            // further.
                            break;
                        }
                    }
                    // Sleeps until a socket is ready, a timer of curl's is due or Wake is called,
                    // and for one second at most.
                    Curl().multi_poll(m_Multi, nullptr, 0, 1000, nullptr);
                }
            }

            // Guards m_Incoming only. m_Active belongs to the queue thread and needs no lock.
            std::mutex m_Lock;
            std::vector<TransferRef> m_Incoming;
            std::vector<TransferRef> m_Active;
            CURLM* m_Multi = nullptr;
            std::thread::id m_ThreadId;
        };
    } // namespace

    Connection::Connection(Request request, ConnectionDelegate* delegate) : m_Transfer(std::make_shared<Transfer>())
    {
        m_Transfer->request = std::move(request);
        m_Transfer->delegate = delegate;
    }

    Connection::~Connection() { Detach(); }

    void Connection::Start()
    {
        // A Cancel that comes just after this read does no harm: the transfer is queued, and Run
        // drops it by its own flag. After an earlier Cancel nothing is queued and the delegate
        // hears nothing.
        const bool cancelled = m_Cancelled.load();
        m_Started.store(true);
        if (!cancelled)
            ConnectionQueue::Get().Add(m_Transfer);
    }

    void Connection::Cancel()
    {
        m_Cancelled.store(true);
        // Only the first call goes on, so Detach can cancel again without waking the queue twice.
        // Cancel does not wait: a delegate call under way may still be running when it returns.
        if (m_Transfer->cancelled.exchange(true))
            return;
        // Without a Start there is nothing to wake, and Get would create the queue and open
        // libcurl for no reason.
        if (m_Started.load())
            ConnectionQueue::Get().Wake();
    }

    // The wait below is what lets the owner free the delegate afterwards. A
    // delegate may take its owner's locks inside a call and the owner may
    // hold them while it detaches; that cannot close into a deadlock as long
    // as the owner detaches only after the call that ends its transfer has
    // handed over (the platform transport completes a hop once, and frees
    // the connection only in steps that completion schedules).
    void Connection::Detach()
    {
        // Comes before the wait, so no new delegate call can begin while the running ones finish.
        Cancel();
        Transfer& transfer = *m_Transfer;
        // Calls run only on the connection queue: there a call under way is
        // the caller's own.
        for (int32_t calls = transfer.activeCalls.load(); calls != 0; calls = transfer.activeCalls.load())
        {
            if (IsConnectionQueueThread())
                break;
            // Returns once the count differs from calls. It may have gone to another value than 0,
            // so the loop loads it again.
            transfer.activeCalls.wait(calls);
        }
        // A call that starts from here on sees the cancel before the delegate.
        transfer.delegate = nullptr;
    }

    // Takes the user name and password out of a URL, decoded, and returns the URL without them:
    // "me:a%20b" before the host gives the user "me" and the password "a b". Both pointers must be
    // valid. If the URL cannot be parsed they are left untouched and it comes back as it was.
    std::string TakeUserInfo(const std::string& url, std::string* user, std::string* password)
    {
        CURLU* parsed = Curl().url();
        std::string result = url;
        if (Curl().url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
        {
            *user = UrlPart(parsed, CURLUPART_USER, CURLU_URLDECODE);
            *password = UrlPart(parsed, CURLUPART_PASSWORD, CURLU_URLDECODE);
            // The URL is rebuilt only when there is something to take out, so others come back
            // byte for byte and not in curl's normalised form.
            if (!user->empty() || !password->empty())
            {
                Curl().url_set(parsed, CURLUPART_USER, nullptr, 0);
                Curl().url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
                const std::string cleaned = UrlPart(parsed, CURLUPART_URL, CURLU_NON_SUPPORT_SCHEME);
                if (!cleaned.empty())
                    result = cleaned;
            }
        }
        Curl().url_cleanup(parsed);
        return result;
    }

    // Reads the scheme without curl's parser, so it does not open libcurl. Anything up to the
    // first colon counts if its characters may stand in a scheme: "HTTPS:" gives "https", "/a:b"
    // gives nothing because of the slash, and "host:80" gives "host".
    std::string SchemeOf(const std::string& url)
    {
        const size_t colon = url.find(':');
        if (colon == std::string::npos || colon == 0)
            return {};
        std::string scheme = url.substr(0, colon);
        for (char& c : scheme)
        {
            if (!isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.')
                return {};
            c = (char)tolower((unsigned char)c);
        }
        return scheme;
    }

    // Setting a second URL on the same parser handle resolves it against the first: a relative one
    // is joined to the base, an absolute one replaces it. If either cannot be parsed the result is
    // empty, which HeadersComplete takes as no usable redirect.
    std::string ResolveReference(const std::string& base, const std::string& reference)
    {
        CURLU* parsed = Curl().url();
        std::string result;
        if (Curl().url_set(parsed, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
            Curl().url_set(parsed, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK)
            result = UrlPart(parsed, CURLUPART_URL, 0);
        Curl().url_cleanup(parsed);
        return result;
    }

    // Replaces the root set before. While one is set, Configure also keeps transfers from sharing
    // connections.
    void SetExtraTrustRootPem(const std::string& pem)
    {
        std::lock_guard<std::mutex> lock(s_ExtraRootLock);
        s_ExtraRootPem = pem;
    }

    // Null gives lookups back to curl. Transfers already checked by RefusalCode keep the address
    // they were given.
    void SetHostResolverForTesting(HostResolver resolver) { s_HostResolver.store(resolver); }

    // Asking creates the queue if there is none yet; Detach therefore asks only while a delegate
    // call is under way.
    bool IsConnectionQueueThread() { return ConnectionQueue::Get().IsQueueThread(); }
} // namespace urlconnection
