// System.Uri, the part scripts and the engine's web code use: absolute and
// relative references, a relative one resolved against a base (dot segments
// removed), the absolute form (scheme and host in lower case, a default port
// left out, what may not stand in a URL escaped, escapes already there kept),
// the text a URI was made from, and file URIs with their host and path.
// A text that is no URI of the kind asked for raises FormatException.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

class Assembly;

enum class UriKind : int32_t { RelativeOrAbsolute = 0, Absolute = 1, Relative = 2 };

class Uri final : public Object
{
    MRT_CLASS(Uri, Object)
public:
    explicit Uri(const Ref<String>& text, UriKind kind = UriKind::Absolute);
    // The reference resolved against an absolute base (FormatException when
    // the base is relative).
    Uri(const Ref<Uri>& baseUri, const Ref<String>& relative);
    Uri(const Ref<Uri>& baseUri, const Ref<Uri>& relative);

    bool get_IsAbsoluteUri() const { return m_Absolute; }
    // Lower case, without the colon. InvalidOperationException on a
    // relative URI, as for every part below but OriginalString.
    Ref<String> get_Scheme() const;
    Ref<String> get_Host() const;
    // -1 when the scheme has no default and none is given.
    int32_t get_Port() const;
    bool get_IsDefaultPort() const;
    bool get_IsFile() const;
    // No host, "localhost", or an address of the loopback network.
    bool get_IsLoopback() const;
    // The path in its escaped form; "/" for an empty path under an authority.
    Ref<String> get_AbsolutePath() const;
    Ref<String> get_Query() const;
    Ref<String> get_Fragment() const;
    Ref<String> get_PathAndQuery() const;
    Ref<String> get_AbsoluteUri() const;
    Ref<String> get_OriginalString() const { return m_Original; }
    // The absolute form of an absolute URI, the source text of a relative one.
    Ref<String> ToString() const override;

    static bool TryCreate(const Ref<String>& text, UriKind kind, Ref<Uri>& result);

private:
    void Parse(std::u16string_view text, UriKind kind);
    void Resolve(const Uri& base, const Uri& reference);
    void RequireAbsolute() const;
    std::u16string EscapedPath() const;

    Ref<String> m_Original;
    bool m_Absolute = false;
    bool m_HasAuthority = false;
    std::u16string m_Scheme;
    std::u16string m_UserInfo;
    std::u16string m_Host;
    int32_t m_Port = -1;
    std::u16string m_Path;
    // With their leading '?' and '#'; empty when absent.
    std::u16string m_Query;
    std::u16string m_Fragment;
};

void RegisterUriClasses(Assembly& assembly);

} // namespace mrt
