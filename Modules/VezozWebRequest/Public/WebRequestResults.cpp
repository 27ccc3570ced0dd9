/*
 * Turns result codes and HTTP statuses into fixed English texts through two constant tables.
 * Result codes index their table directly after a range check, while HTTP statuses, which have
 * gaps, are searched for. The returned pointers refer to string literals, so callers neither free
 * them nor need to copy them. There is no mutable state, so both lookups can run on several
 * threads at once.
 */
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"

namespace
{
    // Indexed by code minus kWebErrorUnknown, so the order must follow the enum exactly. A new
    // code needs its text at the same position.
    const char* const kErrorTexts[] = {
        "Unknown Error",
        "Backend Initialization Error",
        "Unsupported Protocol",
        "Malformed URL",
        "Cannot resolve proxy",
        "Cannot resolve destination host",
        "Cannot connect to destination host",
        "Access denied",
        "Generic/unknown HTTP error",
        "Unable to write data",
        "Unable to read data",
        "Out of memory",
        "Request timeout",
        "Error during HTTP POST transmission",
        "Unable to complete SSL connection",
        "Request aborted",
        "Redirect limit exceeded",
        "Received no data in response",
        "Destination host does not support SSL",
        "Failed to transmit data",
        "Failed to receive data",
        "Destination host has an erroneous SSL certificate",
        "Unable to load SSL Cipher for verification",
        "SSL CA certificate error",
        "Unrecognized content-encoding",
        "Login failed",
        "SSL shutdown failed",
        "Redirect limit is invalid",
        "Encountered invalid redirect (missing Location header?)",
        "Cannot modify request at this time",
        "Header name contains invalid characters",
        "Header value contains invalid characters",
        "Cannot override system-specified headers",
        "Request already transmitted",
        "Invalid HTTP Method",
        "Not implemented",
        "No Internet Connection",
    };
    // 38 - 2 + 1 = 37 texts. This catches a missing or surplus entry, but not two entries in the
    // wrong order.
    static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == kWebErrorNoInternetConnection - kWebErrorUnknown + 1);

    struct StatusText
    {
        int32_t status;
        const char* text;
    };

    // Sorted by status.
    const StatusText kStatusTexts[] = {
        {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"},
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
        {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
        {208, "Already Reported"}, {226, "IM Used"},
        {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
        {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"},
        {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"}, {418, "I'm a teapot"}, {421, "Misdirected Request"},
        {422, "Unprocessable Entity"}, {423, "Locked"}, {424, "Failed Dependency"},
        {426, "Upgrade Required"}, {428, "Precondition Required"}, {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
        {510, "Not Extended"}, {511, "Network Authentication Required"},
    };
    // Guards against an entry lost or added by accident; change the count together with the table.
    static_assert(sizeof(kStatusTexts) / sizeof(kStatusTexts[0]) == 60);
}

const char* GetWebErrorString(int64_t code)
{
    // The success codes 0 and 1 have no text and must be kept out, since subtracting 2 would give
    // a negative index.
    if (code < kWebErrorUnknown || code > kWebErrorNoInternetConnection)
        return nullptr;
    // For example, kWebErrorAborted is 17, and 17 - 2 = 15 is the index of "Request aborted".
    return kErrorTexts[code - kWebErrorUnknown];
}

// Unlike the error lookup this never returns null, so the result can be used directly as text.
const char* GetHTTPStatusString(int64_t status)
{
    // A plain scan that relies on unique statuses, not on their order. The comparison is made in
    // 64 bits, so a huge value is not cut down to a known status.
    for (const StatusText& entry : kStatusTexts)
        if (entry.status == status)
            return entry.text;
    // Reached for gaps as well, such as 306, and for 0, the status before any response.
    return "Unknown HTTP status";
}
