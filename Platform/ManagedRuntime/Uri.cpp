/*
 * Splits a URI text into its parts and builds text from them again. The text constructor goes
 * through Parse; the two that take a base hand base and reference to Resolve, which fills the new
 * object and composes its source text. Parts are stored unescaped, apart from escapes the text
 * already had, and the getters escape them when they build a result. Scheme and host are stored in
 * lower case, so later comparisons are plain equality. Malformed text ends in a FormatException
 * through Invalid.
 */
#include "Platform/ManagedRuntime/Uri.h"

#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace mrt {

namespace {

// Plain ASCII ranges: letters and digits of other scripts do not count, and no locale takes part.
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        c = LowerAscii(c);
    return out;
}

// Expects the scheme in lower case, as Parse stores it. The -1 for an unknown scheme is also the
// value m_Port has when no port was given.
int32_t DefaultPort(std::u16string_view scheme)
{
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    if (scheme == u"ftp")
        return 21;
    return -1;
}

[[noreturn]] void Invalid(const char* why) { Throw<FormatException>(std::string("Invalid URI: ") + why); }

// The scheme's length when the text begins with one and its colon; 0 else.
// A single letter before the colon is a drive, not a scheme.
size_t SchemeLength(std::u16string_view text)
{
    if (text.empty() || !IsAsciiLetter(text[0]))
        return 0;
    // Counting starts at the second character: "c:" stops with i at 1 and fails the i < 2 test
    // below, while "ws:" gives 2.
    size_t i = 1;
    while (i < text.size() && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]) || text[i] == u'+' || text[i] == u'-' || text[i] == u'.'))
        ++i;
    if (i >= text.size() || text[i] != u':' || i < 2)
        return 0;
    return i;
}

// RFC 3986, 5.2.4.
std::u16string RemoveDotSegments(std::u16string_view path)
{
    // Finished segments move from the front of input to output. "/a/b/../c" puts out "/a" and
    // "/b", then "/../c" cuts the output back to "/a" and leaves "/c", which gives "/a/c".
    std::u16string input(path), output;
    while (!input.empty())
    {
        if (input.starts_with(u"../"))
            input.erase(0, 3);
        else if (input.starts_with(u"./"))
            input.erase(0, 2);
        else if (input.starts_with(u"/./"))
            input.erase(0, 2);
        else if (input == u"/.")
            input = u"/";
        else if (input.starts_with(u"/../") || input == u"/..")
        {
            // A closing "/.." leaves "/" behind, so "/a/.." ends as "/" and not as an empty path.
            input = input.size() == 3 ? std::u16string(u"/") : input.substr(3);
            // The last segment goes together with its slash. With no slash left the output is
            // emptied, so surplus ".." segments cannot climb above the root.
            const size_t cut = output.rfind(u'/');
            output.erase(cut == std::u16string::npos ? 0 : cut);
        }
        else if (input == u"." || input == u"..")
            input.clear();
        else
        {
            // A leading slash belongs to the segment, so the search starts behind it. From 0 it
            // would find that same slash, take nothing and loop for ever.
            const size_t next = input.find(u'/', input[0] == u'/' ? 1 : 0);
            const size_t take = next == std::u16string::npos ? input.size() : next;
            output.append(input, 0, take);
            input.erase(0, take);
        }
    }
    return output;
}

// Escapes what may not stand in a URL; escapes already there stay, a '%'
// that starts none becomes "%25".
void AppendEscaped(std::u16string& out, std::u16string_view part)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    const auto escapeByte = [&out](uint8_t b) {
        out += u'%';
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    for (size_t i = 0; i < part.size(); ++i)
    {
        const char16_t c = part[i];
        // The two hex digits pass as plain characters in the next rounds. "%41" stays as it is,
        // while "%4" becomes "%254".
        if (c == u'%' && i + 2 < part.size() && IsHexDigit(part[i + 1]) && IsHexDigit(part[i + 2]))
            out += c;
        else if (c == u'%')
            escapeByte('%');
        else if (c < 0x80)
        {
            // Space, control characters and 0x7F fail this test too; a space comes out as "%20".
            const bool plain = c > 0x20 && c < 0x7F && c != u'"' && c != u'<' && c != u'>' && c != u'`' && c != u'{' &&
                               c != u'}' && c != u'|' && c != u'^' && c != u'\\';
            if (plain)
                out += c;
            else
                escapeByte(static_cast<uint8_t>(c));
        }
        else
        {
            // Beyond ASCII each UTF-8 byte is escaped by itself: U+00E9 gives "%C3%A9". A high
            // surrogate takes the next unit along, because half a pair has no UTF-8 form of its
            // own.
            size_t length = 1;
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < part.size())
                length = 2;
            const std::string utf8 = Utf16ToUtf8(part.substr(i, length));
            for (unsigned char b : utf8)
                escapeByte(b);
            i += length - 1;
        }
    }
}

} // namespace

Uri::Uri(const Ref<String>& text, UriKind kind)
{
    if (!text)
        Throw<ArgumentNullException>("uriString");
    // Keeps the text as given, with the surrounding white space that Parse skips.
    m_Original = text;
    Parse(text->View(), kind);
}

Uri::Uri(const Ref<Uri>& baseUri, const Ref<String>& relative)
{
    if (!baseUri)
        Throw<ArgumentNullException>("baseUri");
    if (!baseUri->m_Absolute)
        Throw<ArgumentOutOfRangeException>("baseUri");
    // A null reference counts as an empty one, which resolves to the base without its fragment.
    const Ref<Uri> reference = New<Uri>(relative ? relative : Str(""), UriKind::RelativeOrAbsolute);
    Resolve(*baseUri, *reference);
}

Uri::Uri(const Ref<Uri>& baseUri, const Ref<Uri>& relative)
{
    if (!baseUri)
        Throw<ArgumentNullException>("baseUri");
    if (!relative)
        Throw<ArgumentNullException>("relativeUri");
    if (!baseUri->m_Absolute)
        Throw<ArgumentOutOfRangeException>("baseUri");
    Resolve(*baseUri, *relative);
}

// Cuts the text step by step into scheme, fragment, query and authority; what remains is the path.
// It expects a new object, as parts missing from the text are not reset but keep their defaults.
void Uri::Parse(std::u16string_view text, UriKind kind)
{
    // Surrounding white space is no part of an absolute URI.
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t' || text.front() == u'\n' || text.front() == u'\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' || text.back() == u'\r'))
        text.remove_suffix(1);

    // A name of two or more characters before a colon is read as a scheme, so "localhost:80"
    // becomes scheme "localhost" with path "80".
    const size_t schemeLength = SchemeLength(text);
    if (schemeLength == 0)
    {
        if (kind == UriKind::Absolute)
            Invalid(text.empty() ? "The URI is empty." : "The format of the URI could not be determined.");
        m_Absolute = false;
    }
    else
    {
        if (kind == UriKind::Relative)
            Invalid("A relative URI cannot be an absolute one.");
        m_Absolute = true;
        m_Scheme = Lower(text.substr(0, schemeLength));
        text.remove_prefix(schemeLength + 1);
    }

    // The fragment is cut off before the query, since a '?' behind the '#' belongs to the
    // fragment: "a#b?c" has fragment "#b?c" and no query.
    const size_t hash = text.find(u'#');
    if (hash != std::u16string_view::npos)
    {
        m_Fragment = text.substr(hash);
        text = text.substr(0, hash);
    }
    const size_t question = text.find(u'?');
    if (question != std::u16string_view::npos)
    {
        m_Query = text.substr(question);
        text = text.substr(0, question);
    }

    // The web's schemes read a backslash as a slash.
    std::u16string slashed;
    // Query and fragment are already cut off, so their backslashes stay. A relative reference has
    // no scheme here and keeps its own as well.
    if (m_Scheme == u"http" || m_Scheme == u"https" || m_Scheme == u"file")
    {
        slashed = text;
        for (char16_t& c : slashed)
            if (c == u'\\')
                c = u'/';
        // The view now points into slashed, which therefore has to live until m_Path has copied
        // the rest.
        text = slashed;
    }
    if (text.starts_with(u"//"))
    {
        m_HasAuthority = true;
        text.remove_prefix(2);
        // The authority runs to the first slash, and the path keeps that slash: "//h:8080/a" gives
        // "h:8080" and "/a". Without a slash the path is empty.
        const size_t slash = text.find(u'/');
        std::u16string_view authority = text.substr(0, slash);
        text = slash == std::u16string_view::npos ? std::u16string_view() : text.substr(slash);
        // The last '@' divides, so one inside the user info does not end up in the host.
        const size_t at = authority.rfind(u'@');
        if (at != std::u16string_view::npos)
        {
            m_UserInfo = authority.substr(0, at);
            authority.remove_prefix(at + 1);
        }
        size_t hostEnd = authority.size();
        // A bracketed address contains colons of its own, so the port is looked for behind the
        // bracket. The brackets stay part of m_Host.
        if (authority.starts_with(u"["))
        {
            hostEnd = authority.find(u']');
            if (hostEnd == std::u16string_view::npos)
                Invalid("The hostname could not be parsed.");
            ++hostEnd;
        }
        else
        {
            const size_t colon = authority.rfind(u':');
            if (colon != std::u16string_view::npos)
                hostEnd = colon;
        }
        m_Host = Lower(authority.substr(0, hostEnd));
        if (hostEnd < authority.size())
        {
            if (authority[hostEnd] != u':')
                Invalid("The hostname could not be parsed.");
            const std::u16string_view port = authority.substr(hostEnd + 1);
            // Five digits at most keep value at or below 99999, so it cannot overflow before the
            // test against 65535. A colon with no digits behind it is an error.
            if (port.empty() || port.size() > 5)
                Invalid("Invalid port specified.");
            int32_t value = 0;
            for (char16_t c : port)
            {
                if (!IsAsciiDigit(c))
                    Invalid("Invalid port specified.");
                value = value * 10 + (c - u'0');
            }
            if (value > 65535)
                Invalid("Invalid port specified.");
            m_Port = value;
        }
        for (char16_t c : m_Host)
            if (c == u' ' || c == u'\\' || c == u'<' || c == u'>' || c == u'"' || c < 0x20)
                Invalid("The hostname could not be parsed.");
        if (m_Absolute && m_Host.empty() && m_Scheme != u"file")
            Invalid("The hostname could not be parsed.");
    }
    m_Path = text;
    // A relative path keeps its dot segments for now, because they can count only after Resolve
    // has joined it to the base path.
    if (m_Absolute && m_HasAuthority)
        m_Path = RemoveDotSegments(m_Path);
}

// Fills a new object from both arguments and changes neither. The more a reference states itself,
// the less comes from the base; the scheme, then the authority, then the path decide in that
// order.
void Uri::Resolve(const Uri& base, const Uri& reference)
{
    // RFC 3986, 5.2.2, strict.
    if (reference.m_Absolute)
    {
        m_Scheme = reference.m_Scheme;
        m_HasAuthority = reference.m_HasAuthority;
        m_UserInfo = reference.m_UserInfo;
        m_Host = reference.m_Host;
        m_Port = reference.m_Port;
        m_Path = reference.m_HasAuthority ? RemoveDotSegments(reference.m_Path) : reference.m_Path;
        m_Query = reference.m_Query;
    }
    else
    {
        m_Scheme = base.m_Scheme;
        if (reference.m_HasAuthority)
        {
            // A reference such as "//other/x" takes nothing but the scheme from the base.
            m_HasAuthority = true;
            m_UserInfo = reference.m_UserInfo;
            m_Host = reference.m_Host;
            m_Port = reference.m_Port;
            m_Path = RemoveDotSegments(reference.m_Path);
            m_Query = reference.m_Query;
        }
        else
        {
            m_HasAuthority = base.m_HasAuthority;
            m_UserInfo = base.m_UserInfo;
            m_Host = base.m_Host;
            m_Port = base.m_Port;
            // An empty path keeps the whole base path: "?q" replaces the query alone, and "" or
            // "#f" keeps the base's query too.
            if (reference.m_Path.empty())
            {
                m_Path = base.m_Path;
                m_Query = reference.m_Query.empty() ? base.m_Query : reference.m_Query;
            }
            else
            {
                if (reference.m_Path[0] == u'/')
                    m_Path = RemoveDotSegments(reference.m_Path);
                else
                {
                    std::u16string merged;
                    // Without the added slash the host and the path would run together in the
                    // built text.
                    if (base.m_HasAuthority && base.m_Path.empty())
                        merged = u"/" + reference.m_Path;
                    else
                    {
                        // The reference replaces what follows the base's last slash: "/a/b" with
                        // "c" gives "/a/c".
                        const size_t slash = base.m_Path.rfind(u'/');
                        merged = (slash == std::u16string::npos ? std::u16string() : base.m_Path.substr(0, slash + 1)) + reference.m_Path;
                    }
                    m_Path = RemoveDotSegments(merged);
                }
                m_Query = reference.m_Query;
            }
        }
    }
    // The base's fragment is dropped, even when the reference has none.
    m_Fragment = reference.m_Fragment;
    m_Absolute = true;
    // The source text of a resolved URI is the resolution as it stands,
    // nothing escaped.
    std::u16string text = m_Scheme + u":";
    if (m_HasAuthority)
    {
        text += u"//";
        if (!m_UserInfo.empty())
            text += m_UserInfo + u"@";
        text += m_Host;
        if (m_Port >= 0 && m_Port != DefaultPort(m_Scheme))
            text += u":" + std::u16string(String::FromUtf8(std::to_string(m_Port))->View());
    }
    text += m_Path.empty() && m_HasAuthority ? std::u16string(u"/") : m_Path;
    text += m_Query + m_Fragment;
    m_Original = String::New(text);
}

void Uri::RequireAbsolute() const
{
    if (!m_Absolute)
        Throw<InvalidOperationException>("This operation is not supported for a relative URI.");
}

std::u16string Uri::EscapedPath() const
{
    std::u16string out;
    if (m_HasAuthority && m_Path.empty())
        return u"/";
    AppendEscaped(out, m_Path);
    return out;
}

Ref<String> Uri::get_Scheme() const
{
    RequireAbsolute();
    return String::New(m_Scheme);
}

Ref<String> Uri::get_Host() const
{
    RequireAbsolute();
    return String::New(m_Host);
}

int32_t Uri::get_Port() const
{
    RequireAbsolute();
    return m_Port >= 0 ? m_Port : DefaultPort(m_Scheme);
}

// A port written out counts as default when it equals the scheme's own, as 443 does for https. A
// URI without a port counts as default even if its scheme has none.
bool Uri::get_IsDefaultPort() const
{
    RequireAbsolute();
    return m_Port < 0 || m_Port == DefaultPort(m_Scheme);
}

bool Uri::get_IsFile() const
{
    RequireAbsolute();
    return m_Scheme == u"file";
}

bool Uri::get_IsLoopback() const
{
    RequireAbsolute();
    // Parse has put the host in lower case and left the brackets on, so plain comparison is
    // enough.
    if (m_Host.empty() || m_Host == u"localhost" || m_Host == u"[::1]")
        return true;
    return m_Host.starts_with(u"127.");
}

Ref<String> Uri::get_AbsolutePath() const
{
    RequireAbsolute();
    return String::New(EscapedPath());
}

Ref<String> Uri::get_Query() const
{
    RequireAbsolute();
    std::u16string out;
    AppendEscaped(out, m_Query);
    return String::New(out);
}

Ref<String> Uri::get_Fragment() const
{
    RequireAbsolute();
    std::u16string out;
    AppendEscaped(out, m_Fragment);
    return String::New(out);
}

Ref<String> Uri::get_PathAndQuery() const
{
    RequireAbsolute();
    std::u16string out = EscapedPath();
    AppendEscaped(out, m_Query);
    return String::New(out);
}

Ref<String> Uri::get_AbsoluteUri() const
{
    RequireAbsolute();
    std::u16string out = m_Scheme + u":";
    if (m_HasAuthority)
    {
        out += u"//";
        if (!m_UserInfo.empty())
        {
            AppendEscaped(out, m_UserInfo);
            out += u'@';
        }
        out += m_Host;
        if (m_Port >= 0 && m_Port != DefaultPort(m_Scheme))
            out += u":" + std::u16string(String::FromUtf8(std::to_string(m_Port))->View());
    }
    out += EscapedPath();
    AppendEscaped(out, m_Query);
    AppendEscaped(out, m_Fragment);
    return String::New(out);
}

// The test comes first because get_AbsoluteUri raises an exception for a relative URI.
Ref<String> Uri::ToString() const { return m_Absolute ? get_AbsoluteUri() : m_Original; }

// Turns a FormatException into false; other exceptions pass through. Null text is answered up
// front, because the constructor raises ArgumentNullException for it. On failure result is null,
// whatever it held before.
bool Uri::TryCreate(const Ref<String>& text, UriKind kind, Ref<Uri>& result)
{
    result = nullptr;
    if (!text)
        return false;
    try
    {
        result = New<Uri>(text, kind);
        return true;
    }
    catch (const Thrown<FormatException>&)
    {
        return false;
    }
}

void RegisterUriClasses(Assembly& assembly) { assembly.Register<Uri>("System", "Uri"); }

} // namespace mrt
