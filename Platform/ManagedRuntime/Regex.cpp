/*
 * Wraps PCRE2's 16-bit library as a regular expression class working on UTF-16 strings. The
 * constructor compiles the pattern once and the destructor frees it; matching, replacing and
 * splitting all go through Find, which runs one search from a given offset and returns group spans
 * as start and end pairs counted in UTF-16 code units. Replace and Split call Find in a loop and
 * move the offset on themselves, so they must step past empty matches. The static forms build a
 * temporary Regex for each call.
 */
#include "Platform/ManagedRuntime/Regex.h"

// Must come before pcre2.h: it makes the unsuffixed pcre2_ names stand for the 16-bit functions
// and types.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {
namespace Text::RegularExpressions {

namespace {

pcre2_code* Code(void* p) { return static_cast<pcre2_code*>(p); }

// The view need not end in a zero, so callers pass its length to PCRE2 alongside this pointer.
PCRE2_SPTR16 Units(std::u16string_view s) { return reinterpret_cast<PCRE2_SPTR16>(s.data()); }

// Past an empty match at i: one character on, a surrogate pair as a whole.
size_t StepOver(std::u16string_view text, size_t i)
{
    if (i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        return i + 2;
    // At the end of the text this gives size + 1, which is what makes the loops in Replace and
    // Split stop.
    return i + 1;
}

const Ref<String>& Checked(const Ref<String>& s, const char* name)
{
    if (!s)
        Throw<ArgumentNullException>(name);
    return s;
}

// The replacement text for one match: $n, ${n}, $0, $& and $$.
void AppendReplacement(std::u16string& out, std::u16string_view replacement, std::u16string_view input, const std::vector<size_t>& spans)
{
    const size_t groups = spans.size() / 2;
    // A group that took no part in the match adds nothing to the output.
    auto group = [&](size_t n) {
        if (n < groups && spans[2 * n] != PCRE2_UNSET)
            out.append(input.substr(spans[2 * n], spans[2 * n + 1] - spans[2 * n]));
    };
    for (size_t i = 0; i < replacement.size(); ++i)
    {
        char16_t c = replacement[i];
        // A dollar sign in last place has nothing to introduce and is copied as it stands.
        if (c != u'$' || i + 1 == replacement.size())
        {
            out += c;
            continue;
        }
        char16_t next = replacement[i + 1];
        if (next == u'$')
        {
            out += u'$';
            ++i;
        }
        else if (next == u'&')
        {
            group(0);
            ++i;
        }
        else if (next >= u'0' && next <= u'9')
        {
            // The longest run of digits that names a group.
            size_t n = 0, used = 0;
            size_t k = i + 1;
            size_t value = 0;
            // With one capture group, groups is 2, so "$12" accepts 1, rejects 12 and yields group
            // 1 followed by a literal "2". The cap on value stops a long run of digits from
            // overflowing.
            while (k < replacement.size() && replacement[k] >= u'0' && replacement[k] <= u'9' && value < 100000)
            {
                value = value * 10 + (replacement[k] - u'0');
                ++k;
                if (value < groups)
                {
                    n = value;
                    used = k - (i + 1);
                }
            }
            // No prefix names an existing group: only the dollar sign is written, and the digits
            // follow as plain text on later passes.
            if (used == 0)
            {
                out += c;
                continue;
            }
            group(n);
            i += used;
        }
        else if (next == u'{')
        {
            size_t close = replacement.find(u'}', i + 2);
            size_t value = 0;
            // Accepts one to five characters between the braces, which also keeps value small.
            bool digits = close != std::u16string_view::npos && close > i + 2 && close - (i + 2) < 6;
            for (size_t k = i + 2; digits && k < close; ++k)
            {
                if (replacement[k] < u'0' || replacement[k] > u'9')
                    digits = false;
                else
                    value = value * 10 + (replacement[k] - u'0');
            }
            // An unknown or non-numeric name stays in the output verbatim, so "${9}" with two
            // groups comes out as "${9}".
            if (!digits || value >= groups)
            {
                out += c;
                continue;
            }
            group(value);
            i = close;
        }
        else
        {
            out += c;
        }
    }
}

} // namespace

// Out-of-range numbers and groups that did not take part both give an empty string, so a caller
// cannot tell them from a group that matched nothing.
Ref<String> Match::Group(int32_t number) const
{
    if (number < 0 || static_cast<size_t>(number) >= m_Groups.size() || !m_Groups[static_cast<size_t>(number)])
        return String::Empty();
    return m_Groups[static_cast<size_t>(number)];
}

Regex::Regex(const Ref<String>& pattern, RegexOptions options, uint32_t matchStepLimit) : Regex(pattern, options)
{
    m_StepLimit = matchStepLimit;
}

Regex::Regex(const Ref<String>& pattern, RegexOptions options) : m_Pattern(pattern)
{
    std::u16string_view p = Checked(pattern, "pattern")->View();
    // UTF mode treats a surrogate pair as one character, UCP makes classes such as \w and \d use
    // Unicode properties, and the last flag lets input with unpaired surrogates be searched
    // instead of rejected with an error.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    const int32_t o = static_cast<int32_t>(options);
    if (o & static_cast<int32_t>(RegexOptions::IgnoreCase))
        flags |= PCRE2_CASELESS;
    if (o & static_cast<int32_t>(RegexOptions::Multiline))
        flags |= PCRE2_MULTILINE;
    if (o & static_cast<int32_t>(RegexOptions::Singleline))
        flags |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_Code = pcre2_compile(Units(p), p.size(), flags, &error, &offset, nullptr);
    // A throw here leaves no compiled code behind, as m_Code is null. The reported offset counts
    // UTF-16 code units into the pattern.
    if (m_Code == nullptr)
    {
        PCRE2_UCHAR16 buffer[256];
        pcre2_get_error_message(error, buffer, 256);
        std::u16string text(reinterpret_cast<const char16_t*>(buffer));
        Throw<ArgumentException>("Invalid pattern '" + pattern->ToUtf8() + "' at offset " + std::to_string(offset) + ". " +
                                 Utf16ToUtf8(text) + ".");
    }
}

Regex::~Regex()
{
    if (m_Code != nullptr)
        pcre2_code_free(Code(m_Code));
}

// Searches the whole input from start instead of a cut-off tail, so lookbehinds, anchors and word
// boundaries still see the text before it. Returns false on no match, leaving spans as they were,
// and throws on any other failure.
bool Regex::Find(std::u16string_view input, size_t start, std::vector<size_t>& spans) const
{
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(Code(m_Code), nullptr);
    if (data == nullptr)
        Throw<OutOfMemoryException>();
    // With a step limit of zero the context stays null and PCRE2 applies its built-in limits.
    pcre2_match_context* context = nullptr;
    if (m_StepLimit != 0)
    {
        context = pcre2_match_context_create(nullptr);
        if (context == nullptr)
        {
            pcre2_match_data_free(data);
            Throw<OutOfMemoryException>();
        }
        pcre2_set_match_limit(context, m_StepLimit);
    }
    int rc = pcre2_match(Code(m_Code), Units(input), input.size(), start, 0, data, context);
    if (context != nullptr)
        pcre2_match_context_free(context);
    if (rc < 0)
    {
        // The match data is a raw handle with no destructor, so it must be freed before any of the
        // throws below.
        pcre2_match_data_free(data);
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
            Throw<InvalidOperationException>("The regular expression '" + m_Pattern->ToUtf8() +
                                             "' backtracks beyond its step limit on an input of " + std::to_string(input.size()) +
                                             " characters; the match was given up.");
        Throw<InvalidOperationException>("The regular expression could not be matched (error " + std::to_string(rc) + ").");
    }
    // The match data was sized from the pattern, so there is one pair for the whole match plus one
    // for each capture group, with PCRE2_UNSET marking groups that did not take part.
    const uint32_t pairs = pcre2_get_ovector_count(data);
    PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    // The vector belongs to the match data, so the offsets are copied out before it is freed.
    spans.assign(vector, vector + 2 * pairs);
    pcre2_match_data_free(data);
    return true;
}

bool Regex::IsMatch(const Ref<String>& input) const
{
    std::vector<size_t> spans;
    return Find(Checked(input, "input")->View(), 0, spans);
}

Ref<Match> Regex::Match(const Ref<String>& input) const
{
    std::u16string_view text = Checked(input, "input")->View();
    // Qualified because inside this member function plain Match names the method, not the type.
    Ref<RegularExpressions::Match> m = New<RegularExpressions::Match>();
    std::vector<size_t> spans;
    // Failure still returns an object, not null: its value is empty and it has no groups, so
    // Group(0) is empty too.
    if (!Find(text, 0, spans))
    {
        m->m_Value = String::Empty();
        return m;
    }
    m->m_Index = static_cast<int32_t>(spans[0]);
    // Unset groups are stored as null references to keep the numbering intact; Group() turns them
    // into empty strings.
    for (size_t g = 0; g < spans.size() / 2; ++g)
        m->m_Groups.push_back(spans[2 * g] == PCRE2_UNSET ? Ref<String>()
                                                           : String::New(text.substr(spans[2 * g], spans[2 * g + 1] - spans[2 * g])));
    m->m_Value = m->m_Groups[0];
    return m;
}

Ref<String> Regex::Replace(const Ref<String>& input, const Ref<String>& replacement) const
{
    std::u16string_view text = Checked(input, "input")->View();
    std::u16string_view with = Checked(replacement, "replacement")->View();
    std::u16string out;
    size_t position = 0;
    // Tracks how much input has reached the output, apart from position, where the next search
    // starts. They differ after an empty match: replacing "b*" by "-" in "abc" gives "-a--c-", and
    // the stepped-over "c" is copied with the next match.
    size_t copied = 0;
    std::vector<size_t> spans;
    // The offset may equal the length, so that an empty match at the very end is still found.
    while (position <= text.size() && Find(text, position, spans))
    {
        out.append(text.substr(copied, spans[0] - copied));
        AppendReplacement(out, with, text, spans);
        copied = spans[1];
        // An empty match moves on by one character so the search ends.
        position = spans[1] > spans[0] ? spans[1] : StepOver(text, spans[1]);
    }
    out.append(text.substr(std::min(copied, text.size())));
    return String::New(out);
}

Ref<Array<Ref<String>>> Regex::Split(const Ref<String>& input) const
{
    std::u16string_view text = Checked(input, "input")->View();
    std::vector<Ref<String>> parts;
    size_t position = 0;
    size_t from = 0;
    std::vector<size_t> spans;
    while (position <= text.size() && Find(text, position, spans))
    {
        // Empty matches at either end cut nothing off and are skipped, so an empty pattern splits
        // "abc" into "a", "b" and "c" with no empty parts around them.
        if (spans[1] == spans[0] && (spans[0] == 0 || spans[0] == text.size()))
        {
            position = StepOver(text, spans[1]);
            continue;
        }
        parts.push_back(String::New(text.substr(from, spans[0] - from)));
        from = spans[1];
        position = spans[1] > spans[0] ? spans[1] : StepOver(text, spans[1]);
    }
    // The remainder is added even when empty: "a," split on "," gives "a" and "", and input
    // without a match comes back as a single part.
    parts.push_back(String::New(text.substr(std::min(from, text.size()))));
    Ref<Array<Ref<String>>> out = Array<Ref<String>>::New(static_cast<int32_t>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i)
        (*out)[static_cast<int32_t>(i)] = parts[i];
    return out;
}

bool Regex::IsMatch(const Ref<String>& input, const Ref<String>& pattern) { return New<Regex>(pattern)->IsMatch(input); }

// The pattern is compiled on each call, before input is checked, so a bad pattern is reported
// ahead of a null input. Repeated use is cheaper through one Regex object.
Ref<String> Regex::Replace(const Ref<String>& input, const Ref<String>& pattern, const Ref<String>& replacement)
{
    return New<Regex>(pattern)->Replace(input, replacement);
}

Ref<Array<Ref<String>>> Regex::Split(const Ref<String>& input, const Ref<String>& pattern) { return New<Regex>(pattern)->Split(input); }

} // namespace Text::RegularExpressions

// The registered namespace is a string separate from the C++ namespace, so renaming one does not
// change the other.
void RegisterRegexClasses(Assembly& core)
{
    core.Register<Text::RegularExpressions::Match>("System.Text.RegularExpressions", "Match");
    core.Register<Text::RegularExpressions::Regex>("System.Text.RegularExpressions", "Regex");
}

} // namespace mrt
