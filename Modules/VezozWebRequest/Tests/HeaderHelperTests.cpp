/*
 * Checks the rules of the header, status and redirect helpers and the texts for result codes.
 * Table-driven cases give each input a new helper object, so no case depends on the one before it.
 * The redirect test is the opposite: it drives one object through a sequence in which each
 * expectation depends on the redirects counted so far. Results are compared as plain numbers, with
 * 0 meaning accepted, so a renumbered result code fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/VezozWebRequest/Public/HeaderHelper.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"

TEST(SetRequestHeader, NamesAndValuesAreCheckedInOrder)
{
    // The codes show which check refused the input: 32 for the name's characters, 33 for the value
    // and 34 for a name the caller may not set. Brackets depend on the name: "a(b)c" passes under
    // X-Custom but gives 33 under From in either case, while an unpaired bracket is refused under
    // X-Custom too. A line break passes only when a space or tab follows it, so "a\r\n b" gives 0
    // and "a\r\nb" gives 33. A backslash passes inside quotes and is refused outside them.
    const struct
    {
        std::string name;
        std::string value;
        int32_t expected;
    } cases[] = {
        {"X-Custom", "a(b)c", 0},
        {"From", "a(b)c", 33},
        {"from", "a(b)c", 33},
        {"X-Custom", "(", 33},
        {"X-Custom", "a)", 33},
        {"Connection", "close", 34},
        {"connection", "close", 0},
        {"Sec-Foo", "1", 34},
        {"PROXY-x", "1", 34},
        {"X-Vezoz-Version", "1", 34},
        {"Bad Name", "1", 32},
        {"Bad:Name", "1", 32},
        {"", "1", 32},
        {std::string("X\x80"), "1", 32},
        {"X-Custom", "a\tb", 33},
        {"X-Custom", "a\r\nb", 33},
        {"X-Custom", "a\r\n b", 0},
        {"X-Custom", "a\r\n\tb", 0},
        {"X-Custom", "a\r", 33},
        {"X-Custom", "a\r\n", 33},
        {"X-Custom", "", 0},
        {"X-Custom", "a\\b", 33},
        {"X-Custom", "\"a\\\"b\"", 0},
        {"X-Custom", "\"a(b\"", 0},
        {"X-Custom", "\"open", 33},
        {"X-Custom", "\"a\x01\"", 33},
        {"X-Custom", std::string("caf\xC3\xA9"), 33},
        // A bad value is reported before a forbidden name.
        {"Connection", "a\tb", 33},
    };
    for (const auto& c : cases)
    {
        HeaderHelper headers;
        // Lengths are passed beside the pointers, so the empty name arrives as a length of 0
        // instead of being found by a terminator.
        EXPECT_EQ(c.expected, SetRequestHeader(headers, c.name.data(), c.name.size(), c.value.data(), c.value.size()))
            << "name '" << c.name << "' value '" << c.value << "'";
        // A refused header must leave nothing behind; the helper holds one entry after code 0 and
        // none after any other code.
        EXPECT_EQ(c.expected == 0 ? 1u : 0u, headers.Size()) << c.name;
    }
}

TEST(HeaderHelper, OneEntryPerNameReplacedOrJoined)
{
    // Setting a request header twice replaces the value but keeps the spelling of the first call:
    // the entry stays "X-Thing" while its value becomes "second". Lookup ignores case.
    HeaderHelper request;
    EXPECT_EQ(0, SetRequestHeader(request, "X-Thing", "first"));
    EXPECT_EQ(0, SetRequestHeader(request, "x-thing", "second"));
    ASSERT_EQ(1u, request.Size());
    EXPECT_STREQ("X-Thing", request.GetEntries()[0].name.c_str());
    EXPECT_STREQ("second", request.GetValue("X-THING")->c_str());

    // Set with false as its last argument joins a repeated name instead of replacing it. The
    // values are separated by a bare comma, so "A" and then "B" read back as "A,B" in one entry.
    HeaderHelper response;
    response.Set("Set-Cookie", "A", false);
    response.Set("Content-Type", "text/plain", false);
    response.Set("set-cookie", "B", false);
    ASSERT_EQ(2u, response.Size());
    EXPECT_STREQ("A,B", response.GetValue("Set-Cookie")->c_str());
    EXPECT_EQ(nullptr, response.GetValue("Location"));
    // Removal ignores case and reports whether an entry was there, so the second call returns
    // false. Content-Type then moves to index 0.
    EXPECT_TRUE(response.Remove("SET-COOKIE"));
    EXPECT_FALSE(response.Remove("Set-Cookie"));
    EXPECT_STREQ("Content-Type", response.GetEntries()[0].name.c_str());
}

TEST(StatusHelper, FinalAndRedirectRules)
{
    // Being in the 300 range does not make a status a redirect: 304, 306, 309 and 399 are final.
    // The 1xx codes are neither final nor redirects, and errors begin at exactly 400. Status 0,
    // with no answer yet, counts as final and not as an error.
    const struct
    {
        int64_t status;
        bool redirect;
        bool final;
        bool httpError;
    } cases[] = {
        {0, false, true, false},     {100, false, false, false}, {101, false, false, false},
        {200, false, true, false},   {300, true, false, false},  {301, true, false, false},
        {304, false, true, false},   {305, true, false, false},  {306, false, true, false},
        {307, true, false, false},   {308, true, false, false},  {309, false, true, false},
        {399, false, true, false},   {400, false, true, true},   {404, false, true, true},
    };
    for (const auto& c : cases)
    {
        StatusHelper status;
        status.SetStatusCode(c.status);
        EXPECT_EQ(c.redirect, status.IsRedirect()) << c.status;
        EXPECT_EQ(c.final, status.IsFinal()) << c.status;
        EXPECT_EQ(c.httpError, status.IsHttpError()) << c.status;
    }

    // 300 is followed only with somewhere to go; the other redirects always.
    StatusHelper multiple;
    multiple.SetStatusCode(300);
    EXPECT_FALSE(multiple.IsFollowedRedirect());
    // The lower-case name shows that the search for the target ignores case as well.
    multiple.GetHeaders().Set("location", "https://example.test/", false);
    EXPECT_TRUE(multiple.IsFollowedRedirect());
    StatusHelper moved;
    moved.SetStatusCode(301);
    EXPECT_TRUE(moved.IsFollowedRedirect());
}

TEST(RedirectHelper, LimitChecksAndCounting)
{
    RedirectHelper redirects;
    // The highest accepted limit is 128. A refused call returns 29 and keeps the old limit, which
    // is why 32 is still read back after 129 was tried.
    ASSERT_EQ(0, redirects.SetRedirectLimit(32));
    EXPECT_EQ(29, redirects.SetRedirectLimit(129));
    EXPECT_EQ(32u, redirects.GetRedirectLimit());
    EXPECT_EQ(0, redirects.SetRedirectLimit(128));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, redirects.CountRedirect(302));
    // Statuses that are not redirects pass through without being counted, so the total stays at
    // the three 302 answers.
    EXPECT_EQ(0, redirects.CountRedirect(304));
    EXPECT_EQ(0, redirects.CountRedirect(200));
    EXPECT_EQ(3u, redirects.GetRedirectsFollowed());
    // A limit below the number already followed is refused: 2 is less than 3. A limit equal to it
    // is accepted, but the next redirect then fails with 18.
    EXPECT_EQ(29, redirects.SetRedirectLimit(2));
    EXPECT_EQ(128u, redirects.GetRedirectLimit());
    EXPECT_EQ(0, redirects.SetRedirectLimit(3));
    EXPECT_EQ(18, redirects.CountRedirect(307));

    // A limit of -1 lifts the cap, so the same object that has just refused a redirect accepts one
    // again.
    EXPECT_EQ(0, redirects.SetRedirectLimit(-1));
    EXPECT_EQ(RedirectHelper::kUnlimited, redirects.GetRedirectLimit());
    EXPECT_EQ(0, redirects.CountRedirect(308));

    // A limit of 0 is valid and refuses the very first redirect.
    RedirectHelper none;
    ASSERT_EQ(0, none.SetRedirectLimit(0));
    EXPECT_EQ(18, none.CountRedirect(301));
}

TEST(WebRequestTexts, ResultAndStatusTexts)
{
    // Codes without a text give null, not a fallback string, so callers have to test for it. That
    // covers 0 and 1 as well as values beyond either end, such as -1 and 39.
    EXPECT_EQ(nullptr, GetWebErrorString(0));
    EXPECT_EQ(nullptr, GetWebErrorString(1));
    EXPECT_EQ(nullptr, GetWebErrorString(39));
    EXPECT_EQ(nullptr, GetWebErrorString(-1));
    EXPECT_STREQ("Unknown Error", GetWebErrorString(2));
    EXPECT_STREQ("Generic/unknown HTTP error", GetWebErrorString(10));
    EXPECT_STREQ("Encountered invalid redirect (missing Location header?)", GetWebErrorString(30));
    EXPECT_STREQ("No Internet Connection", GetWebErrorString(38));

    // Status texts differ from the error texts here: an unknown status gives a fixed phrase and
    // not null.
    EXPECT_STREQ("Unknown HTTP status", GetHTTPStatusString(306));
    EXPECT_STREQ("Unknown HTTP status", GetHTTPStatusString(0));
    EXPECT_STREQ("I'm a teapot", GetHTTPStatusString(418));
    EXPECT_STREQ("Continue", GetHTTPStatusString(100));
    EXPECT_STREQ("Network Authentication Required", GetHTTPStatusString(511));
}
