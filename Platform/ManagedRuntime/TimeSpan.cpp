/*
 * Writes dates as text and builds time spans and dates from floating-point amounts. FormatDateTime
 * picks a pattern, expanding a one-letter format into a full one, has ToCivil split the ticks into
 * calendar fields, and lets Custom walk the pattern and append to one output string. Names and
 * separators are fixed, so no locale plays a part. Amounts are checked as doubles before they are
 * cast to int64_t, because casting a value that does not fit is undefined behaviour.
 */
#include "Platform/ManagedRuntime/TimeSpan.h"

#include <cmath>
#include <string>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

namespace {

constexpr int64_t kMaxDateTicks = 3155378975999999999; // 9999-12-31 23:59:59.9999999

// Indexed by Civil::weekday, so Sunday must stay first. The short names are the first three
// letters of these.
constexpr const char16_t* kDayNames[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                           u"July",    u"August",   u"September", u"October", u"November", u"December"};

// Month and day count from 1 and weekday from 0 for Sunday. The fraction is in ticks, from 0 to
// 9999999.
struct Civil
{
    int64_t year, month, day, hour, minute, second, fraction, weekday;
};

// Expects ticks of zero or more, since C++ division rounds toward zero and a negative count would
// give negative fields.
Civil ToCivil(int64_t ticks)
{
    Civil c{};
    int64_t days = ticks / TimeSpan::kTicksPerDay;
    int64_t rest = ticks % TimeSpan::kTicksPerDay;
    c.hour = rest / TimeSpan::kTicksPerHour;
    c.minute = rest / TimeSpan::kTicksPerMinute % 60;
    c.second = rest / TimeSpan::kTicksPerSecond % 60;
    c.fraction = rest % TimeSpan::kTicksPerSecond;
    c.weekday = (days + 1) % 7; // 0001-01-01 was a Monday
    // Days since 0000-03-01 in the proleptic Gregorian calendar, in 400-year eras.
    int64_t z = days + 306;
    // Years here start on 1 March, which puts the leap day at the very end. Tick 0 gives z = 306,
    // era 0, yoe 0, doy 306 and mp 10, hence day 1, month 1 and, with the correction below, year
    // 1.
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days so that dividing by 365 gives a year from 0 to 399. The last term
    // matters only on the era's final day, 146096, which would otherwise give year 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Counted from March, the months follow a pattern of 153 days per five months, so no table of
    // lengths is needed; mp 0 is March and 11 is February.
    int64_t mp = (5 * doy + 2) / 153;
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    return c;
}

// Pads with zeros up to the given width but never cuts, so 2024 with three digits is still written
// as 2024.
void Number(std::u16string& out, int64_t value, int digits)
{
    std::string s = std::to_string(value);
    while (static_cast<int>(s.size()) < digits)
        s.insert(s.begin(), '0');
    for (char ch : s)
        out += static_cast<char16_t>(ch);
}

// Counts the equal characters from i on, at least 1; i must lie inside f.
size_t RunLength(std::u16string_view f, size_t i)
{
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == f[i])
        ++n;
    return n;
}

// The loop has no step of its own, so each case must move i past what it used, or the loop would
// never end.
void Custom(std::u16string& out, const Civil& c, std::u16string_view f)
{
    for (size_t i = 0; i < f.size();)
    {
        const char16_t ch = f[i];
        const size_t n = RunLength(f, i);
        switch (ch)
        {
        case u'd':
            if (n <= 2)
                Number(out, c.day, static_cast<int>(n));
            else
                out += n == 3 ? std::u16string(kDayNames[c.weekday]).substr(0, 3) : std::u16string(kDayNames[c.weekday]);
            i += n;
            break;
        case u'M':
            if (n <= 2)
                Number(out, c.month, static_cast<int>(n));
            else
                out += n == 3 ? std::u16string(kMonthNames[c.month - 1]).substr(0, 3) : std::u16string(kMonthNames[c.month - 1]);
            i += n;
            break;
        case u'y':
            // One or two letters give the year within its century, so 2005 is "5" with "y" and
            // "05" with "yy".
            if (n <= 2)
                Number(out, c.year % 100, static_cast<int>(n));
            else
                Number(out, c.year, static_cast<int>(n));
            i += n;
            break;
        case u'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            Number(out, c.hour % 12 == 0 ? 12 : c.hour % 12, n >= 2 ? 2 : 1);
            i += n;
            break;
        case u'H':
            Number(out, c.hour, n >= 2 ? 2 : 1);
            i += n;
            break;
        case u'm':
            Number(out, c.minute, n >= 2 ? 2 : 1);
            i += n;
            break;
        case u's':
            Number(out, c.second, n >= 2 ? 2 : 1);
            i += n;
            break;
        case u'f':
        case u'F': {
            if (n > 7)
                Throw<FormatException>("Input string was not in a correct format.");
            std::u16string digits;
            // Padding to seven digits first keeps the leading zeros, and the resize then cuts
            // without rounding. A fraction of 1230000 with four letters gives "1230", which 'F'
            // trims to "123"; a zero fraction leaves nothing with 'F'.
            Number(digits, c.fraction, 7);
            digits.resize(n);
            if (ch == u'F')
                while (!digits.empty() && digits.back() == u'0')
                    digits.pop_back();
            out += digits;
            i += n;
            break;
        }
        case u't':
            out += n == 1 ? std::u16string(c.hour < 12 ? u"A" : u"P") : std::u16string(c.hour < 12 ? u"AM" : u"PM");
            i += n;
            break;
        case u'\'':
        case u'"': {
            // Only the same kind of quote closes the text, so the other kind can stand inside it.
            size_t close = f.find(ch, i + 1);
            if (close == std::u16string_view::npos)
                Throw<FormatException>("Cannot find a matching quote character for the character '" + std::string(1, char(ch)) + "'.");
            out.append(f.substr(i + 1, close - i - 1));
            i = close + 1;
            break;
        }
        case u'\\':
            if (i + 1 == f.size())
                Throw<FormatException>("Input string was not in a correct format.");
            out += f[i + 1];
            i += 2;
            break;
        // "%d" is two characters long, so it gets here and writes the day number, whereas a lone
        // "d" is expanded to a full date pattern beforehand.
        case u'%':
            // Marks a one-letter custom format.
            ++i;
            break;
        default:
            out += ch;
            ++i;
            break;
        }
    }
}

} // namespace

TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds)
    : m_Ticks(days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute + seconds * kTicksPerSecond)
{
}

TimeSpan TimeSpan::FromMilliseconds(double milliseconds)
{
    // This has to come first: comparisons with NaN are false, so it would pass the range check
    // below.
    if (std::isnan(milliseconds))
        Throw<ArgumentException>("TimeSpan does not accept floating point Not-a-Number values.");
    // The cast below cuts toward zero, so adding half in the direction of the sign rounds halves
    // away from zero: 1.5 becomes 2 and -1.5 becomes -2.
    const double whole = milliseconds + (milliseconds >= 0 ? 0.5 : -0.5);
    // The limit is the largest int64_t divided by the 10000 ticks of a millisecond, so the
    // multiplication below cannot overflow.
    if (whole > 922337203685477.0 || whole < -922337203685477.0)
        Throw<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(static_cast<int64_t>(whole) * kTicksPerMillisecond);
}

// Inherits the rounding to whole milliseconds as well as both exceptions.
TimeSpan TimeSpan::FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000.0); }

DateTime AddMilliseconds(const DateTime& value, double milliseconds)
{
    // One millisecond is 10000 ticks; anything finer is rounded to a whole tick.
    const double ticks = std::nearbyint(milliseconds * 10000.0);
    const double result = static_cast<double>(value.m_Ticks) + ticks;
    if (std::isnan(ticks) || result < 0.0 || result > static_cast<double>(kMaxDateTicks))
        Throw<ArgumentOutOfRangeException>("value", "The added or subtracted value results in an un-representable DateTime.");
    const int64_t sum = value.m_Ticks + static_cast<int64_t>(ticks);
    // The check above is only approximate, as doubles of this size are 512 apart and the limit
    // itself rounds up by one tick. This one compares whole numbers and is exact.
    if (sum < 0 || sum > kMaxDateTicks)
        Throw<ArgumentOutOfRangeException>("value", "The added or subtracted value results in an un-representable DateTime.");
    return DateTime(sum, value.m_Kind);
}

Ref<String> FormatDateTime(const DateTime& value, const Ref<String>& format)
{
    // A null format is treated like an empty one, and both fall back to "G".
    std::u16string_view f = format && format->Length() > 0 ? format->View() : std::u16string_view(u"G");
    // A single character is always looked up as a standard format, never read as a custom one, and
    // an unknown letter is refused.
    if (f.size() == 1)
    {
        switch (f[0])
        {
        case u'd': f = u"MM/dd/yyyy"; break;
        case u'D': f = u"dddd, dd MMMM yyyy"; break;
        case u't': f = u"HH:mm"; break;
        case u'T': f = u"HH:mm:ss"; break;
        case u'g': f = u"MM/dd/yyyy HH:mm"; break;
        case u'G': f = u"MM/dd/yyyy HH:mm:ss"; break;
        case u's': f = u"yyyy'-'MM'-'dd'T'HH':'mm':'ss"; break;
        case u'u': f = u"yyyy'-'MM'-'dd HH':'mm':'ss'Z'"; break;
        default: Throw<FormatException>("Input string was not in a correct format.");
        }
    }
    std::u16string out;
    // Only the ticks are read, so the kind of the date has no effect on the text.
    Custom(out, ToCivil(value.m_Ticks), f);
    return String::New(out);
}

} // namespace mrt
