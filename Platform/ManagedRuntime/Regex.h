// System.Text.RegularExpressions.Regex on PCRE2 (16-bit code units, Unicode
// classes). A pattern that does not compile raises ArgumentException; the
// replacement text takes $n, ${n} and $$ as the class library does.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

class Assembly;

namespace Text::RegularExpressions {

enum class RegexOptions : int32_t { None = 0, IgnoreCase = 1, Multiline = 2, Singleline = 16 };

class Match final : public Object
{
    MRT_CLASS(Match, Object)
public:
    bool get_Success() const { return m_Index >= 0; }
    // The empty text when there is no match.
    Ref<String> get_Value() const { return m_Value; }
    int32_t get_Index() const { return m_Index < 0 ? 0 : m_Index; }
    int32_t get_Length() const { return m_Value->Length(); }
    // Group 0 is the whole match; an unmatched or missing group is the empty text.
    Ref<String> Group(int32_t number) const;

    int32_t m_Index = -1;
    Ref<String> m_Value;
    std::vector<Ref<String>> m_Groups;
};

class Regex final : public Object
{
    MRT_CLASS(Regex, Object)
public:
    explicit Regex(const Ref<String>& pattern, RegexOptions options = RegexOptions::None);
    // With a bound on the backtracking steps of one match (the matcher's
    // default otherwise): a pattern that needs more, as nested quantifiers do
    // on an input they nearly match, raises InvalidOperationException at that
    // bound instead of running on. For patterns from outside files.
    Regex(const Ref<String>& pattern, RegexOptions options, uint32_t matchStepLimit);
    ~Regex() override;

    bool IsMatch(const Ref<String>& input) const;
    Ref<RegularExpressions::Match> Match(const Ref<String>& input) const;
    // Every match replaced.
    Ref<String> Replace(const Ref<String>& input, const Ref<String>& replacement) const;
    Ref<Array<Ref<String>>> Split(const Ref<String>& input) const;

    static bool IsMatch(const Ref<String>& input, const Ref<String>& pattern);
    static Ref<String> Replace(const Ref<String>& input, const Ref<String>& pattern, const Ref<String>& replacement);
    static Ref<Array<Ref<String>>> Split(const Ref<String>& input, const Ref<String>& pattern);

private:
    // Matches from start; false when none.
    bool Find(std::u16string_view input, size_t start, std::vector<size_t>& spans) const;
    void* m_Code = nullptr;
    Ref<String> m_Pattern;
    uint32_t m_StepLimit = 0;
};

} // namespace Text::RegularExpressions

void RegisterRegexClasses(Assembly& core);

} // namespace mrt
