/*
 * Turns version text into comparable fields, supplies the built-in version strings and measures
 * time from the first request. Parsing moves one pointer through the text in a single pass; a step
 * either consumes characters or reports an error and ends the parse. The start time is the only
 * shared mutable state, kept in an atomic so that threads can race for the first call.
 */
#include "Runtime/Utilities/EngineVersion.h"

#include <atomic>

#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    struct VersionReader
    {
        const char* p;
        bool failed = false;

        bool AtEnd() const { return *p == 0; }

        // Leaves p on the offending character, which is the one printed in the message.
        void Fail(const char* expectation)
        {
            core::string message = FormatString("Invalid version provided - %s or end of string expected, got %c",
                expectation, *p);
            LogEntry entry = MakeLogEntry(message.c_str(), kLogModeError, __LINE__);
            ReportLogEntry(entry);
            failed = true;
        }

        // Decimal digits; none at the end of the text leaves 0.
        bool ReadNumber(int32_t& out)
        {
            if (AtEnd())
                return true;
            if (!(*p >= '0' && *p <= '9'))
            {
                Fail("number digit(0 - 9)");
                return false;
            }
            // Unsigned, because overflow of a signed integer would be undefined. The text "24"
            // gives 2, then 2 * 10 + 4 = 24.
            uint32_t value = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                value = value * 10u + static_cast<uint32_t>(*p - '0');
            out = static_cast<int32_t>(value);
            return true;
        }

        bool ReadSeparatedNumber(int32_t& out)
        {
            // Missing parts are accepted and stay 0, so "6", "6." and "6.0.0" give the same
            // result.
            if (AtEnd())
                return true;
            if (*p != '.')
            {
                Fail("separator (.)");
                return false;
            }
            ++p;
            return ReadNumber(out);
        }
    };

    std::atomic<double> s_StartupTime{0.0};
}

EngineVersion EngineVersion::Parse(const char* text)
{
    EngineVersion v;
    // Null gives the all-zero version without reporting an error.
    if (text == nullptr)
        return v;
    // The text "6.4.24f1" yields 6, 4, 24, kFinal and 1.
    VersionReader r{text};
    if (!r.ReadNumber(v.major) || !r.ReadSeparatedNumber(v.minor) || !r.ReadSeparatedNumber(v.patch))
        return v;

    // A version without a letter counts as a final release with number 0.
    if (r.AtEnd())
    {
        v.releaseType = kFinal;
        return v;
    }
    char c = *r.p;
    // Folds capitals, so "F1" reads like "f1".
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c + ('a' - 'A'));
    switch (c)
    {
        case 'a': v.releaseType = kAlpha; break;
        case 'b': v.releaseType = kBeta; break;
        case 'f': v.releaseType = kFinal; break;
        case 'p': v.releaseType = kPatch; break;
        // Returns before the number is read: releaseNumber stays 0 and the remaining text is
        // ignored.
        case 'x': v.releaseType = kExperimental; return v;
        default: r.Fail("release type(a|b|f|p|x)"); return v;
    }
    ++r.p;
    // Whatever follows the number is not examined, so a revision in brackets after "f1" does no
    // harm.
    r.ReadNumber(v.releaseNumber);
    return v;
}

bool EngineVersion::Less(const EngineVersion& a, const EngineVersion& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.patch != b.patch)
        return a.patch < b.patch;
    // Relies on the order of the ReleaseType values: 6.4.0b9 sorts before 6.4.0f1 despite its
    // higher number.
    if (a.releaseType != b.releaseType)
        return a.releaseType < b.releaseType;
    return a.releaseNumber < b.releaseNumber;
}

const char* GetEngineVersionString()
{
    return "6.4.24f1 (5e0c2b7d41a8)";
}

const char* GetEngineBranchString()
{
    return "6.4/staging";
}

const char* GetEngineVersionRevisionString()
{
    // Holds the same version and revision as GetEngineVersionString, so both literals must change
    // together.
    return "6.4.24f1_5e0c2b7d41a8";
}

double GetTimeSinceStartup()
{
    double now = GetSecondsSinceBoot();
    double start = s_StartupTime.load(std::memory_order_acquire);
    // 0.0 means that no start is recorded yet. A failed exchange loads the winner's value into
    // start, which the subtraction at the end then uses. With a first call at 12.5, a call at 15.0
    // returns 2.5.
    if (start == 0.0)
    {
        // The first caller records the start; a racing second caller measures
        // from whichever reading won.
        if (s_StartupTime.compare_exchange_strong(start, now, std::memory_order_acq_rel))
            return 0.0;
    }
    return now - start;
}
