/*
 * Turns "Y/M/W" text into date objects, places dates on a single week axis and reads the wall
 * clock. JSON input takes the same path as plain text: the converter hands its token to Parse, so
 * both fail in the same ways. The clock readings share one replaceable function pointer, which Now
 * consults on each call and NowMilliseconds reaches through Now.
 */
#include "game/foundation/core/GameDateJsonConverter.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

#include <atomic>
#include <cmath>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"

namespace Game
{
    namespace
    {
        std::atomic<GameDate::LocalClock> s_Clock{nullptr};
    }

    mrt::Ref<GameDate> GameDate::Parse(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::ThrowNullReference();
        std::vector<mrt::Ref<mrt::String>> pieces = text->Split(u'/');
        if (pieces.size() < 3)
            mrt::Throw<mrt::IndexOutOfRangeException>("Index was outside the bounds of the array.");
        return mrt::New<GameDate>(mrt::ParseInt32(pieces[0]), mrt::ParseInt32(pieces[1]), mrt::ParseInt32(pieces[2]));
    }

    // The 53 makes 1/1/1 week 0: 48 + 4 + 1 - 53. For 1/2/2 the sum is 5, and a factor of 0.5
    // gives 2.5, which rounds to 2 in the default rounding mode.
    double GameDate::WeekNumber(int32_t year, int32_t month, int32_t week, float factor, bool unscaled)
    {
        // Wider than int so that absurd data dates cannot overflow.
        const int64_t weeks = int64_t{year} * 48 + int64_t{month} * 4 + week - 53;
        // Returning here also skips the float conversion below, which cannot hold every whole
        // number above 2^24.
        if (unscaled || factor == 1.0f)
            return static_cast<double>(weeks);
        return std::nearbyint(static_cast<double>(static_cast<float>(weeks) * factor));
    }

    mrt::Ref<mrt::String> GameDate::ToString() const
    {
        return mrt::Str(std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(week));
    }

    void GameDate::SetLocalClock(LocalClock clock) { s_Clock.store(clock); }

    mrt::DateTime GameDate::Now()
    {
        // Loaded once, so a SetLocalClock(nullptr) from another thread cannot slip in between the
        // test and the call.
        LocalClock clock = s_Clock.load();
        return clock ? clock() : mrt::DateTime::get_Now();
    }

    // A tick is 100 ns, so 10,000 make a millisecond; dividing as double keeps the fraction,
    // 15,000 ticks giving 1.5.
    double GameDate::NowMilliseconds() { return static_cast<double>(Now().get_Ticks() - mrt::DateTime::kUnixEpochTicks) / 10000.0; }

    void GameDate::Bind(mrt::ClassBuilder<GameDate>& c)
    {
        c.Field("year", &GameDate::year);
        c.Field("month", &GameDate::month);
        c.Field("week", &GameDate::week);
        c.Method("Parse", &GameDate::Parse, {"text"});
        c.Method("NowMilliseconds", &GameDate::NowMilliseconds);
    }

    bool GameDateJsonConverter::CanConvert(mrt::ClassInfo* objectType) { return objectType == mrt::TypeOf<GameDate>::Get(); }

    mrt::Ref<mrt::Object> GameDateJsonConverter::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                          jsonser::JsonSerializer&)
    {
        // Anything but a text parses as null does.
        const jsonser::JsonToken& v = reader.Value();
        // A JSON null therefore raises NullReferenceException instead of yielding a null date.
        return GameDate::Parse(v.is_string() ? mrt::String::FromUtf8(v.get_ref<const std::string&>()) : mrt::Ref<mrt::String>());
    }

    void GameDateJsonConverter::WriteJson(jsonser::JsonWriter&, const mrt::Ref<mrt::Object>&, jsonser::JsonSerializer&)
    {
        // CanWrite answers false, so this is reached only by a caller that does not ask it first.
        mrt::Throw<mrt::NotImplementedException>("GameDateJsonConverter only reads.");
    }

    void RegisterGameDateClasses(mrt::Assembly& assembly)
    {
        assembly.Register<GameDate>("Game", "GameDate");
        assembly.Register<GameDateJsonConverter>("Game", "GameDateJsonConverter");
    }
}
