/*
 * Checks how URI text is normalised, resolved against a base, taken apart and refused. Two helpers
 * return the absolute form of a single text or of a relative text joined to a base, and the table
 * tests compare those strings. The later tests read single parts from a few URIs and then cover
 * the URI kinds, the exceptions and TryCreate, which reports failure by its result instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Uri.h"

// This file's own names: its test program compiles as one unit.
namespace UriTestsFile
{

using mrt::Str;
using mrt::Uri;
using mrt::UriKind;

std::string Absolute(const char* text) { return mrt::New<Uri>(Str(text))->get_AbsoluteUri()->ToUtf8(); }

// The base is parsed as a URI of its own first, so a bad base throws before the relative text is
// looked at.
std::string Resolved(const char* base, const char* relative)
{
    return mrt::New<Uri>(mrt::New<Uri>(Str(base)), Str(relative))->get_AbsoluteUri()->ToUtf8();
}

TEST(Uri, TheAbsoluteFormLowersSchemeAndHostDropsDefaultPortsAndEscapesOnlyWhatMustBe)
{
    // An escape that is already there stays, so "%20" is not escaped twice, while a "%" that
    // starts no escape becomes "%25". Other text is escaped by its UTF-8 bytes, as with C3 A9. Dot
    // segments are folded, so "/a/./b/../c" becomes "/a/c", and backslashes in an http address
    // turn into slashes. Port 80 is dropped for http, but 8443 is kept for https.
    const struct
    {
        const char* text;
        const char* absolute;
    } cases[] = {
        {"HTTP://Example.COM", "http://example.com/"},
        {"http://example.com:80/a", "http://example.com/a"},
        {"https://example.com:8443/a?b=c#d", "https://example.com:8443/a?b=c#d"},
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/a%20b", "http://h/a%20b"},
        {"http://h/100%", "http://h/100%25"},
        {"http://h/caf\xc3\xa9", "http://h/caf%C3%A9"},
        {"http://h/a/./b/../c", "http://h/a/c"},
        {"http://h\\a\\b", "http://h/a/b"},
        {"http://user:pw@h/x", "http://user:pw@h/x"},
        {"  http://h/x  ", "http://h/x"},
        {"file:///home/me/a.txt", "file:///home/me/a.txt"},
        {"file://server/share/a", "file://server/share/a"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"jar:file:///x.apk!/assets/a", "jar:file:///x.apk!/assets/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Absolute(c.text), c.absolute) << c.text;
}

TEST(Uri, ReferencesResolveAgainstABase)
{
    // With the base path "/b/c/d;p", a plain name replaces the last segment, "d;p". Each ".."
    // removes one more directory, and those beyond the root are ignored, so "../../../g" ends at
    // "/g". A lone query keeps the path, and a lone fragment or an empty text keeps the base's
    // query too. A text with its own host or scheme replaces those of the base.
    const struct
    {
        const char* relative;
        const char* resolved;
    } cases[] = {
        {"/api/x", "http://a/api/x"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"../g", "http://a/b/g"},
        {"../../../g", "http://a/g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"", "http://a/b/c/d;p?q"},
        {"//other/x", "http://other/x"},
        {"https://b/y", "https://b/y"},
        {"a b", "http://a/b/c/a%20b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved("http://a/b/c/d;p?q", c.relative), c.resolved) << c.relative;
    // A base without a path still gets the slash that parts the host from the new segment.
    EXPECT_EQ(Resolved("http://h", "x"), "http://h/x");
    // The source text of a resolution keeps what it was given unescaped.
    const auto combined = mrt::New<Uri>(mrt::New<Uri>(Str("http://h/")), Str("/a%20b c"));
    EXPECT_EQ(combined->get_OriginalString()->ToUtf8(), "http://h/a%20b c");
    // Only the raw space is escaped here; the "%20" that came in is left as it was.
    EXPECT_EQ(combined->get_AbsoluteUri()->ToUtf8(), "http://h/a%20b%20c");
}

TEST(Uri, PartsHostsAndFileUris)
{
    const auto web = mrt::New<Uri>(Str("http://Host.example:8080/p%20q/r?s=1#f"));
    EXPECT_EQ(web->get_Scheme()->ToUtf8(), "http");
    EXPECT_EQ(web->get_Host()->ToUtf8(), "host.example");
    EXPECT_EQ(web->get_Port(), 8080);
    EXPECT_FALSE(web->get_IsDefaultPort());
    // The path stays in escaped form, and the query is left to get_PathAndQuery.
    EXPECT_EQ(web->get_AbsolutePath()->ToUtf8(), "/p%20q/r");
    EXPECT_EQ(web->get_PathAndQuery()->ToUtf8(), "/p%20q/r?s=1");
    EXPECT_EQ(web->get_Fragment()->ToUtf8(), "#f");
    EXPECT_FALSE(web->get_IsLoopback());
    // With no port in the text, the scheme supplies it.
    EXPECT_EQ(mrt::New<Uri>(Str("https://h"))->get_Port(), 443);

    const auto local = mrt::New<Uri>(Str("file:///data/a%20b.txt"));
    EXPECT_TRUE(local->get_IsFile());
    // A file URI without a host counts as local, while one that names a server, as below, does
    // not.
    EXPECT_TRUE(local->get_IsLoopback());
    EXPECT_EQ(local->get_Host()->ToUtf8(), "");
    EXPECT_EQ(local->get_AbsolutePath()->ToUtf8(), "/data/a%20b.txt");
    const auto shared = mrt::New<Uri>(Str("file://server/share/a"));
    EXPECT_FALSE(shared->get_IsLoopback());
    EXPECT_EQ(shared->get_Host()->ToUtf8(), "server");
    EXPECT_TRUE(mrt::New<Uri>(Str("http://127.0.0.1:9/"))->get_IsLoopback());
    EXPECT_TRUE(mrt::New<Uri>(Str("http://localhost/"))->get_IsLoopback());
}

TEST(Uri, KindsAndRefusals)
{
    // RelativeOrAbsolute accepts text without a scheme; such a URI keeps its text but has no host,
    // so asking for one throws.
    const auto relative = mrt::New<Uri>(Str("a/b"), UriKind::RelativeOrAbsolute);
    EXPECT_FALSE(relative->get_IsAbsoluteUri());
    EXPECT_EQ(relative->ToString()->ToUtf8(), "a/b");
    EXPECT_THROW(relative->get_Host(), mrt::Thrown<mrt::InvalidOperationException>);
    EXPECT_TRUE(mrt::New<Uri>(Str("http://h/"), UriKind::RelativeOrAbsolute)->get_IsAbsoluteUri());

    // Among these are texts with no scheme or no host, a port above 65535, a port that is not a
    // number, a space in the host and an IPv6 bracket that is never closed.
    const char* refused[] = {"", "a/b", "c:", "http://", "http://h:99999/", "http://h:x/", "http://h h/", "http://[::1/"};
    for (const char* text : refused)
        EXPECT_THROW(mrt::New<Uri>(Str(text)), mrt::Thrown<mrt::FormatException>) << text;
    EXPECT_THROW(mrt::New<Uri>(Str("http://h/"), UriKind::Relative), mrt::Thrown<mrt::FormatException>);
    // The base of a resolution must itself be absolute.
    EXPECT_THROW(mrt::New<Uri>(relative, Str("x")), mrt::Thrown<mrt::ArgumentOutOfRangeException>);
    mrt::Ref<Uri> made;
    EXPECT_FALSE(Uri::TryCreate(Str("no scheme"), UriKind::Absolute, made));
    // After a failed TryCreate the output reference is null, so the result must be checked before
    // it is used.
    EXPECT_FALSE(made);
    EXPECT_TRUE(Uri::TryCreate(Str("http://h"), UriKind::Absolute, made));
    EXPECT_EQ(made->get_Host()->ToUtf8(), "h");
}

} // namespace UriTestsFile
