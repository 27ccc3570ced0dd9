/*
 * Turns the age of a moment into a short phrase in a culture's language. The ToRelativeText
 * overloads call one another, filling in first the culture of the current language and then the
 * game clock's time, down to the one that does the arithmetic. That one gets the culture's record
 * from GetPhrases, splits the tick difference into units and formats the count of the largest unit
 * that applies. The records come from a JSON table compiled into the program, parsed on first use;
 * each becomes a managed object when first asked for and stays in a static slot.
 */
#include "game/foundation/core/RelativeTimeText.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/core/GameDate.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/common-framework/Localization/Localization.h"

namespace Game
{
    namespace
    {
        // The include supplies the initializer itself, so the data file has to be a constant
        // expression such as a string literal, with no semicolon of its own.
        constexpr std::string_view kRelativeTimeData =
#include "game/foundation/core/RelativeTimeData.inc"
            ;

        constexpr int64_t kRelativeTicksPerSecond = mrt::DateTime::kTicksPerSecond;
        constexpr int64_t kRelativeTicksPerMinute = 60 * kRelativeTicksPerSecond;
        constexpr int64_t kRelativeTicksPerHour = 60 * kRelativeTicksPerMinute;
        constexpr int64_t kRelativeTicksPerDay = 24 * kRelativeTicksPerHour;

        // The table as the data file holds it, read once.
        struct RelativeTimeTable
        {
            std::vector<std::string> codes;
            std::vector<std::string> firstVariantCultures;
            std::string future;
            std::vector<std::array<std::string, 12>> records;
        };

        // Parsing happens in the initializer of a function-local static, so it runs once even when
        // several threads call first. A missing key or malformed JSON throws out of it, the static
        // stays unset, and the next call tries again.
        const RelativeTimeTable& RelativeTimeTableData()
        {
            static const RelativeTimeTable s_Table = [] {
                // This order is the slot order of each record's array and has to match the field
                // order in MakeRelativeTimeRecord; a swap in one place alone would put, say, hour
                // texts under minutes.
                static constexpr const char* kFields[12] = {"SecondOne", "Seconds", "MinuteOne", "Minutes", "HourOne", "Hours",
                                                            "DayOne",    "Days",    "MonthOne",  "Months",  "YearOne", "Years"};
                const nlohmann::json doc = nlohmann::json::parse(kRelativeTimeData);
                RelativeTimeTable t;
                t.codes = doc.at("codes").get<std::vector<std::string>>();
                t.firstVariantCultures = doc.at("firstVariantCultures").get<std::vector<std::string>>();
                t.future = doc.at("future").get<std::string>();
                for (const nlohmann::json& r : doc.at("records"))
                {
                    std::array<std::string, 12>& texts = t.records.emplace_back();
                    for (int f = 0; f < 12; ++f)
                        texts[static_cast<size_t>(f)] = r.at(kFields[f]).get<std::string>();
                }
                return t;
            }();
            return s_Table;
        }

        mrt::Ref<RelativeTimePhrases> MakeRelativeTimeRecord(const std::array<std::string, 12>& t)
        {
            auto p = mrt::New<RelativeTimePhrases>();
            mrt::Ref<mrt::String>* fields[12] = {&p->SecondOne, &p->Seconds, &p->MinuteOne, &p->Minutes, &p->HourOne, &p->Hours,
                                                 &p->DayOne,    &p->Days,    &p->MonthOne,  &p->Months,  &p->YearOne, &p->Years};
            for (size_t f = 0; f < 12; ++f)
                *fields[f] = mrt::Str(t[f]);
            return p;
        }

        // A null name matches nothing, which lets callers pass the parent of a culture that has
        // none.
        bool EqualsCultureName(const mrt::Ref<mrt::String>& s, const std::string& text) { return s && mrt::ToUtf8(s) == text; }
    }

    mrt::Ref<RelativeTimeCulture> RelativeTimeCulture::FromName(const mrt::Ref<mrt::String>& cultureName)
    {
        auto c = mrt::New<RelativeTimeCulture>();
        c->name = cultureName;
        if (!cultureName)
            return c;
        const std::string name = mrt::ToUtf8(cultureName);
        const size_t dash = name.find('-');
        // Without a dash, find gives npos and substr takes the whole name: "fr" has the code "fr"
        // and keeps a null parent.
        const std::string code = name.substr(0, dash);
        c->languageCode = mrt::Str(code);
        if (dash == std::string::npos)
            return c;
        // The Chinese regions' parents are their scripts; every other
        // region's parent is its language.
        const std::string region = name.substr(dash + 1);
        // The region is everything after the first dash, so "zh-CN" gets the parent "zh-Hans",
        // while "zh-Hans" itself has the region "Hans" and gets "zh".
        if (code == "zh" && (region == "CN" || region == "SG"))
            c->parentName = mrt::Str("zh-Hans");
        else if (code == "zh" && (region == "TW" || region == "HK" || region == "MO"))
            c->parentName = mrt::Str("zh-Hant");
        else
            c->parentName = mrt::Str(code);
        return c;
    }

    mrt::Ref<RelativeTimePhrases> RelativeTimeLocales::Get(int record)
    {
        static std::array<mrt::Ref<RelativeTimePhrases>, kRecordCount> s_Records;
        // Any number outside the table becomes record 16, which is the record of index 15 after
        // the shift past the two variants.
        if (record < 0 || record >= kRecordCount)
            record = kDefaultIndex + 1;
        mrt::Ref<RelativeTimePhrases>& slot = s_Records[static_cast<size_t>(record)];
        // Built on the first request and kept in the slot, so later calls return the same object.
        // at() throws if the data has no such record.
        if (!slot)
            slot = MakeRelativeTimeRecord(RelativeTimeTableData().records.at(static_cast<size_t>(record)));
        return slot;
    }

    int RelativeTimeLocales::IndexOf(const mrt::Ref<mrt::String>& code)
    {
        if (!code)
            return -1;
        const std::string text = mrt::ToUtf8(code);
        const std::vector<std::string>& codes = RelativeTimeTableData().codes;
        // The position in codes is the index that GetPhrases maps to a record, so codes and
        // records have to keep the same order in the data.
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == text)
                return static_cast<int>(i);
        return -1;
    }

    bool RelativeTimeLocales::TakesFirstVariant(const mrt::Ref<mrt::String>& cultureName)
    {
        for (const std::string& n : RelativeTimeTableData().firstVariantCultures)
            if (EqualsCultureName(cultureName, n))
                return true;
        return false;
    }

    const mrt::Ref<mrt::String>& RelativeTimeLocales::FutureText()
    {
        static const mrt::Ref<mrt::String> s_Future = mrt::Str(RelativeTimeTableData().future);
        return s_Future;
    }

    mrt::Ref<RelativeTimePhrases> RelativeTimeText::GetPhrases(const mrt::Ref<RelativeTimeCulture>& culture)
    {
        // A null culture and an unknown language both end up as -1 and get the default record.
        const int index = culture ? RelativeTimeLocales::IndexOf(culture->languageCode) : -1;
        // Records after index 10 sit one place further: 10 has two.
        if (index < 0)
            return RelativeTimeLocales::Get(RelativeTimeLocales::kDefaultIndex + 1);
        if (index < RelativeTimeLocales::kVariantIndex)
            return RelativeTimeLocales::Get(index);
        if (index == RelativeTimeLocales::kVariantIndex)
        {
            // The culture cannot be null here, since a null one gave -1 above. Its name and its
            // parent are both tried, so listing a parent such as "zh-Hans" is enough to cover
            // "zh-CN" and "zh-SG".
            const bool first = RelativeTimeLocales::TakesFirstVariant(culture->name) || RelativeTimeLocales::TakesFirstVariant(culture->parentName);
            return RelativeTimeLocales::Get(first ? index : index + 1);
        }
        // Index 11 reads record 12, and the last index, 70, reads record 71.
        return RelativeTimeLocales::Get(index + 1);
    }

    mrt::Ref<mrt::String> RelativeTimeText::ToRelativeText(mrt::DateTime moment)
    {
        const VezozEngine::SystemLanguage language = TallowinCommonCore::Localization::get_CurrentLanguage();
        return ToRelativeText(moment, RelativeTimeCulture::FromName(TallowinCommonCore::LanguageCodes::GetCultureName(language)));
    }

    mrt::Ref<mrt::String> RelativeTimeText::ToRelativeText(mrt::DateTime moment, const mrt::Ref<RelativeTimeCulture>& culture)
    {
        // Save times are read from the game's clock, so their age is too.
        return ToRelativeText(moment, GameDate::Now(), culture);
    }

    mrt::Ref<mrt::String> RelativeTimeText::ToRelativeText(mrt::DateTime moment, mrt::DateTime now, const mrt::Ref<RelativeTimeCulture>& culture)
    {
        // Checked here because GetPhrases accepts null and would answer with the default record.
        if (!culture)
            mrt::Throw<mrt::ArgumentNullException>("culture");
        // The handle returned by GetPhrases is gone after this line, but the static slot in Get
        // still holds the record, so the reference stays valid.
        const RelativeTimePhrases& p = *GetPhrases(culture);
        const int64_t span = now.get_Ticks() - moment.get_Ticks();
        // A time span's components, each truncated toward zero.
        const int64_t days = span / kRelativeTicksPerDay;
        // The remainder drops what the larger unit already counts: 90,061 seconds are 1 day, 1
        // hour, 1 minute and 1 second.
        const int64_t hours = span / kRelativeTicksPerHour % 24;
        const int64_t minutes = span / kRelativeTicksPerMinute % 60;
        const int64_t seconds = span / kRelativeTicksPerSecond % 60;
        // A moment a second or more ahead is in the future, whatever its
        // components (a day ahead is not "0 seconds ago").
        if (span <= -kRelativeTicksPerSecond)
        {
            // In the player's language where the game's texts have it; the
            // phrase table holds the one text for every language.
            static const mrt::Ref<mrt::String> s_FutureKey = mrt::Str(u"relative_time_future");
            if (TallowinCommonCore::Localization::Contains(s_FutureKey))
                return TallowinCommonCore::Localization::Get(s_FutureKey);
            return RelativeTimeLocales::FutureText();
        }

        // A moment less than a second ahead also gets here, with all its components zero, and is
        // told as 0 seconds.
        mrt::Ref<mrt::String> text;
        int64_t count = 0;
        // The first unit that fits wins and the smaller ones are dropped: 1 day and 23 hours
        // counts as 1 day, and 30 days are still told in days.
        if (days >= 366)
        {
            count = days / 365 + (days % 365 != 0 ? 1 : 0);
            text = count == 1 ? p.YearOne : p.Years;
        }
        else if (days >= 31)
        {
            count = days / 30 + (days % 31 != 0 ? 1 : 0);
            text = count == 1 ? p.MonthOne : p.Months;
        }
        else if (days >= 1)
        {
            count = days;
            text = count == 1 ? p.DayOne : p.Days;
        }
        else if (hours >= 1)
        {
            count = hours;
            text = count == 1 ? p.HourOne : p.Hours;
        }
        else if (minutes >= 1)
        {
            count = minutes;
            text = count == 1 ? p.MinuteOne : p.Minutes;
        }
        else
        {
            // Zero takes the plural text, because only a count of exactly 1 picks the singular.
            count = seconds;
            text = count == 1 ? p.SecondOne : p.Seconds;
        }
        return mrt::Format(text, count);
    }

    // The strings are the names under which reflection finds the fields; renaming a member leaves
    // them as they are.
    void RelativeTimeCulture::Bind(mrt::ClassBuilder<RelativeTimeCulture>& c)
    {
        c.Field("name", &RelativeTimeCulture::name);
        c.Field("parentName", &RelativeTimeCulture::parentName);
        c.Field("languageCode", &RelativeTimeCulture::languageCode);
    }

    void RelativeTimePhrases::Bind(mrt::ClassBuilder<RelativeTimePhrases>& c)
    {
        c.Field("SecondOne", &RelativeTimePhrases::SecondOne);
        c.Field("Seconds", &RelativeTimePhrases::Seconds);
        c.Field("MinuteOne", &RelativeTimePhrases::MinuteOne);
        c.Field("Minutes", &RelativeTimePhrases::Minutes);
        c.Field("HourOne", &RelativeTimePhrases::HourOne);
        c.Field("Hours", &RelativeTimePhrases::Hours);
        c.Field("DayOne", &RelativeTimePhrases::DayOne);
        c.Field("Days", &RelativeTimePhrases::Days);
        c.Field("MonthOne", &RelativeTimePhrases::MonthOne);
        c.Field("Months", &RelativeTimePhrases::Months);
        c.Field("YearOne", &RelativeTimePhrases::YearOne);
        c.Field("Years", &RelativeTimePhrases::Years);
    }

    void RegisterRelativeTimeClasses(mrt::Assembly& a)
    {
        a.Register<RelativeTimeCulture>("Game", "RelativeTimeCulture");
        a.Register<RelativeTimePhrases>("Game", "RelativeTimePhrases");
    }
}
