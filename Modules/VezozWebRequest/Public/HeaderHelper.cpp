/*
 * Stores headers as a flat list searched by name, and decides which ones a caller may add.
 * SetRequestHeader checks the name's characters, then the value's syntax, then the reserved names,
 * and only then reaches HeaderHelper::Set, which itself checks nothing. Code that fills a store
 * directly, such as StatusHelper::AddHeader, therefore bypasses these rules. The redirect limit at
 * the end is independent of the store and only counts statuses.
 */
#include "Modules/VezozWebRequest/Public/HeaderHelper.h"

#include <cstring>

#include "Modules/VezozWebRequest/Public/WebRequestResults.h"

namespace
{
    // Handles ASCII by hand, so the result does not depend on the locale.
    char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

    bool EqualsNoCase(const char* a, size_t aLength, const char* b, size_t bLength)
    {
        if (aLength != bLength)
            return false;
        for (size_t i = 0; i < aLength; ++i)
            if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
                return false;
        return true;
    }

    bool StartsWithNoCase(const char* text, size_t length, const char* prefix)
    {
        const size_t prefixLength = std::strlen(prefix);
        // The length test comes first, so a name shorter than the prefix is not read past its end.
        return length >= prefixLength && EqualsNoCase(text, prefixLength, prefix, prefixLength);
    }

    const char* const kForbiddenNames[] = {
        "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection",
        "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer",
        "Transfer-Encoding", "Upgrade", "Via", "X-Vezoz-Version",
    };
    // Headers whose value may not contain a parenthesised comment.
    const char* const kCommentFreeNames[] = {"Accept-Encoding", "Accept-Language", "From"};

    bool IsSeparator(unsigned char c)
    {
        // strchr also matches the terminating zero, so a zero byte must be excluded first.
        return c != 0 && std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr;
    }

    bool IsValidName(const char* name, size_t length)
    {
        if (length == 0)
            return false;
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char c = (unsigned char)name[i];
            // Rejects controls, space, DEL and bytes above ASCII along with the separators.
            if (c < 0x21 || c >= 0x7F || IsSeparator(c))
                return false;
        }
        return true;
    }

    // Scans once, tracking quotes and nested comments. For example a (b) "c)" passes, because the
    // parenthesis inside the quotes is not counted.
    bool IsValidValue(const char* value, size_t length, bool commentsAllowed)
    {
        bool quoted = false;
        int64_t commentDepth = 0;
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char c = (unsigned char)value[i];
            if (c == '\r')
            {
                // Only a folded line: CR LF then a space or tab.
                if (i + 2 >= length || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                    return false;
                // Skips LF and the blank; the loop's own increment steps past the CR. A tab is
                // accepted only here, since elsewhere outside an escape the control check below
                // rejects it.
                i += 2;
                continue;
            }
            if (c < 0x20 || c >= 0x7F)
                return false;
            if (c == '"')
            {
                quoted = !quoted;
                continue;
            }
            if (c == '\\')
            {
                // A backslash is legal only inside quotes. If it is the last byte, the skip runs
                // past the end with the quote still open, and the final test rejects the value.
                if (!quoted)
                    return false;
                ++i; // the escaped byte goes unchecked
                continue;
            }
            if (quoted)
                continue;
            if (c == '(')
            {
                if (!commentsAllowed)
                    return false;
                ++commentDepth;
            }
            else if (c == ')')
            {
                // Checked at each closing parenthesis, so ")(" fails although its counts balance.
                if (commentDepth == 0)
                    return false;
                --commentDepth;
            }
        }
        return !quoted && commentDepth == 0;
    }
}

// Linear search. The pointer refers into the vector, so it must not be kept across a call that
// adds or removes entries.
HeaderEntry* HeaderHelper::FindMutable(const char* name, size_t length)
{
    for (HeaderEntry& entry : m_Entries)
        if (EqualsNoCase(entry.name.c_str(), entry.name.size(), name, length))
            return &entry;
    return nullptr;
}

const HeaderEntry* HeaderHelper::Find(const char* name, size_t length) const
{
    // The search modifies nothing, so the cast only lets both versions share it.
    return const_cast<HeaderHelper*>(this)->FindMutable(name, length);
}

const HeaderEntry* HeaderHelper::Find(const char* name) const { return Find(name, std::strlen(name)); }

const core::string* HeaderHelper::GetValue(const char* name) const
{
    const HeaderEntry* entry = Find(name);
    return entry ? &entry->value : nullptr;
}

void HeaderHelper::Set(const char* name, size_t nameLength, const char* value, size_t valueLength, bool replace)
{
    // The stored name keeps its first spelling: setting "Accept" to "a" and then "ACCEPT" to "b"
    // without replace leaves "Accept" with "a,b".
    if (HeaderEntry* entry = FindMutable(name, nameLength))
    {
        if (replace)
            entry->value.assign(value, valueLength);
        else
        {
            entry->value.append(",", 1);
            entry->value.append(value, valueLength);
        }
        return;
    }
    m_Entries.push_back(HeaderEntry{core::string(name, nameLength, kMemWebRequest),
                                    core::string(value, valueLength, kMemWebRequest)});
}

void HeaderHelper::Set(const char* name, const char* value, bool replace)
{
    Set(name, std::strlen(name), value, std::strlen(value), replace);
}

bool HeaderHelper::Remove(const char* name)
{
    const size_t length = std::strlen(name);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (EqualsNoCase(it->name.c_str(), it->name.size(), name, length))
        {
            // Erasing invalidates the iterator, so the loop must end here; names are unique, so
            // there is no second match to look for.
            m_Entries.erase(it);
            return true;
        }
    return false;
}

// A failed check returns before the store is touched. The order decides which error is reported: a
// "Sec-" name with a malformed value gives the value error.
int32_t SetRequestHeader(HeaderHelper& headers, const char* name, size_t nameLength, const char* value,
                         size_t valueLength, bool replace)
{
    if (!IsValidName(name, nameLength))
        return kWebErrorHeaderNameContainsInvalidCharacters;
    bool commentsAllowed = true;
    for (const char* commentFree : kCommentFreeNames)
        if (EqualsNoCase(name, nameLength, commentFree, std::strlen(commentFree)))
            commentsAllowed = false;
    if (!IsValidValue(value, valueLength, commentsAllowed))
        return kWebErrorHeaderValueContainsInvalidCharacters;
    if (StartsWithNoCase(name, nameLength, "sec-") || StartsWithNoCase(name, nameLength, "proxy-"))
        return kWebErrorCannotOverrideSystemHeaders;
    for (const char* forbidden : kForbiddenNames)
        if (std::strlen(forbidden) == nameLength && std::memcmp(forbidden, name, nameLength) == 0)
            return kWebErrorCannotOverrideSystemHeaders;
    headers.Set(name, nameLength, value, valueLength, replace);
    return kWebErrorOK;
}

int32_t SetRequestHeader(HeaderHelper& headers, const char* name, const char* value, bool replace)
{
    return SetRequestHeader(headers, name, std::strlen(name), value, std::strlen(value), replace);
}

int32_t RedirectHelper::SetRedirectLimit(int64_t limit)
{
    // After 3 followed redirects a limit of 2 is refused, while 3 is accepted and makes the next
    // redirect fail.
    if (limit > kMaxLimit || (limit >= 0 && (uint64_t)limit < m_Followed))
        return kWebErrorRedirectLimitInvalid;
    m_Limit = limit < 0 ? kUnlimited : (uint32_t)limit;
    return kWebErrorOK;
}

int32_t RedirectHelper::CountRedirect(int64_t status)
{
    if (!StatusHelper::IsRedirectStatus(status))
        return kWebErrorOK;
    ++m_Followed;
    // Counted before comparing, so a limit of 2 lets two redirects through and the third fails.
    // The initial limit of 0 refuses the first one, and kUnlimited is the largest 32-bit value,
    // which the count cannot exceed.
    return m_Limit < m_Followed ? kWebErrorTooManyRedirects : kWebErrorOK;
}
