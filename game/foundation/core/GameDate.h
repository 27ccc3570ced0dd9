#pragma once

// The game's calendar value (year, month, week of the month; 4 weeks to a
// month, 12 months to a year) and the wall-clock reading in milliseconds
// that the game clock and generator seeds use.

// Light on purpose: many headers name a date. The JSON reader of dates is
// in GameDateJsonConverter.h.

#include <cstdint>

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Object.h"

namespace mrt
{
    class Assembly;
    class String;
    template <class T> class ClassBuilder;
}

namespace Game
{
    class GameDate final : public mrt::Object
    {
        MRT_CLASS(GameDate, mrt::Object)
    public:
        GameDate() = default;
        GameDate(int32_t year, int32_t month, int32_t week) : year(year), month(month), week(week) {}

        int32_t year = 0;
        int32_t month = 0;
        int32_t week = 0;

        // "Y/M/W"; pieces after the third are ignored. Fewer than three pieces
        // raise IndexOutOfRangeException, a piece that is no integer
        // FormatException, a null text NullReferenceException.
        static mrt::Ref<GameDate> Parse(const mrt::Ref<mrt::String>& text);
        mrt::Ref<mrt::String> ToString() const override;

        // The calendar's week number of a date (Y x 48 + M x 4 + W - 53),
        // times the game-length factor unless unscaled. The factor is single
        // precision and so is the product; halves go to the even neighbour.
        // Every dated thing of the game (platforms, news, events) is put on
        // the weeks by this one rule, so they keep their order.
        static double WeekNumber(int32_t year, int32_t month, int32_t week, float factor, bool unscaled);

        // The local wall time of the game's clock.
        static mrt::DateTime Now();
        // Local wall time minus 1970-01-01 00:00:00, in milliseconds.
        static double NowMilliseconds();
        static double NowMillisecondsForSeed() { return NowMilliseconds(); }

        // Where the local wall time comes from; tests and stepped runs put
        // their own clock here. Null restores the machine's clock.
        using LocalClock = mrt::DateTime (*)();
        static void SetLocalClock(LocalClock clock);

        static void Bind(mrt::ClassBuilder<GameDate>& c);
    };

    // Registers the date and its JSON reader.
    void RegisterGameDateClasses(mrt::Assembly& assembly);
}
