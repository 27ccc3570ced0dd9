#pragma once

// How long ago a moment was, as a short phrase in a culture's language
// ("3 days ago"), for the save slots' save times. The phrases are one record
// per language of the table; a language outside it gets the default record.

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    // What the phrases need of a culture: its name ("zh-CN"), its parent's
    // name ("zh-Hans", or null) and its two-letter language code ("zh").
    class RelativeTimeCulture final : public mrt::Object
    {
        MRT_CLASS(RelativeTimeCulture, mrt::Object)
    public:
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> parentName;
        mrt::Ref<mrt::String> languageCode;

        // "pt-BR" gives the code "pt" and no parent.
        static mrt::Ref<RelativeTimeCulture> FromName(const mrt::Ref<mrt::String>& cultureName);
        static void Bind(mrt::ClassBuilder<RelativeTimeCulture>& c);
    };

    class RelativeTimePhrases final : public mrt::Object
    {
        MRT_CLASS(RelativeTimePhrases, mrt::Object)
    public:
        mrt::Ref<mrt::String> SecondOne;
        mrt::Ref<mrt::String> Seconds;
        mrt::Ref<mrt::String> MinuteOne;
        mrt::Ref<mrt::String> Minutes;
        mrt::Ref<mrt::String> HourOne;
        mrt::Ref<mrt::String> Hours;
        mrt::Ref<mrt::String> DayOne;
        mrt::Ref<mrt::String> Days;
        mrt::Ref<mrt::String> MonthOne;
        mrt::Ref<mrt::String> Months;
        mrt::Ref<mrt::String> YearOne;
        mrt::Ref<mrt::String> Years;
        static void Bind(mrt::ClassBuilder<RelativeTimePhrases>& c);
    };

    struct RelativeTimeLocales
    {
        static constexpr int kLanguageCount = 71;
        static constexpr int kRecordCount = 72;
        static constexpr int kDefaultIndex = 15;
        // The language with two script variants.
        static constexpr int kVariantIndex = 10;

        // Record r of the table (0 .. 71: index 10's two variants are
        // records 10 and 11, index i > 10 is record i + 1), made on first use.
        static mrt::Ref<RelativeTimePhrases> Get(int record);
        // The language's index, -1 outside the table (ordinal, case-sensitive).
        static int IndexOf(const mrt::Ref<mrt::String>& code);
        // The culture names that take index 10's first variant.
        static bool TakesFirstVariant(const mrt::Ref<mrt::String>& cultureName);
        static const mrt::Ref<mrt::String>& FutureText();
    };

    struct RelativeTimeText
    {
        static mrt::Ref<RelativeTimePhrases> GetPhrases(const mrt::Ref<RelativeTimeCulture>& culture);
        // In the culture of the game's current language, against the local time
        // of the game's clock now (GameDate::Now).
        static mrt::Ref<mrt::String> ToRelativeText(mrt::DateTime moment);
        static mrt::Ref<mrt::String> ToRelativeText(mrt::DateTime moment, const mrt::Ref<RelativeTimeCulture>& culture);
        // A null culture raises ArgumentNullException.
        static mrt::Ref<mrt::String> ToRelativeText(mrt::DateTime moment, mrt::DateTime now, const mrt::Ref<RelativeTimeCulture>& culture);
    };

    void RegisterRelativeTimeClasses(mrt::Assembly& assembly);
}
