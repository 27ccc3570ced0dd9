/*
 * Declares two styles of data carrier. The structs are plain values that are copied around, while
 * FlagSetRecord and ModeRecord are runtime objects held by reference and described through Bind. A
 * RequestOptions is put together by chained calls on RequestOptionsBuilder, each passing its copy
 * to the next, and is taken out with Build. The fields are public, so what a constructor has
 * checked holds only while later code leaves the fields alone.
 */
#pragma once

// The support library's records: immutable value records whose constructors
// refuse null references, an options record with its builder, two state
// records with text forms and a five-argument callback type.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "Platform/ManagedRuntime/TimeSpan.h"

namespace Game
{
    using Text = mrt::Ref<mrt::String>;
    using Payload = mrt::Ref<mrt::Array<uint8_t>>;

    struct CodeAndText
    {
        // Leaves the text null, since the check belongs to the other constructor.
        CodeAndText() = default;
        CodeAndText(int32_t code, const Text& text);
        bool IsCodeOne() const { return code == 1; }
        int32_t code = 0;
        Text text;
    };

    // Three required texts when built from arguments. A default-built triple holds three nulls,
    // which is also how the triple inside a default TripleWithPayload starts.
    struct TextTriple
    {
        TextTriple() = default;
        TextTriple(const Text& first, const Text& second, const Text& third);
        Text first;
        Text second;
        Text third;
    };

    // The payload is checked here; for the triple the record relies on the checks TextTriple made
    // when it was built.
    struct TripleWithPayload
    {
        TripleWithPayload() = default;
        // Writes a verbose line through the deferred log first.
        TripleWithPayload(const TextTriple& triple, const Payload& payload);
        TextTriple triple;
        Payload payload;
    };

    // A message tagged with the number of the factory that made it. The data is optional, but text
    // and payload are not: kinds without bytes of their own carry a zero-length array instead of
    // null, so the payload of a factory-made message can be measured without a null check.
    struct KindedMessage
    {
        // Reads as kind 0 but has a null text and a null payload, unlike a message from Kind0.
        KindedMessage() = default;
        KindedMessage(const mrt::Ref<mrt::Object>& data, const Text& text, int32_t kind, const Payload& payload);
        // Kind 0 carries its own payload; kinds 1 to 5 share one empty payload.
        static KindedMessage Kind0(const mrt::Ref<mrt::Object>& data, const Text& text, const Payload& payload);
        static KindedMessage Kind1(const mrt::Ref<mrt::Object>& data, const Text& text);
        static KindedMessage Kind2(const mrt::Ref<mrt::Object>& data, const Text& text);
        static KindedMessage Kind3(const mrt::Ref<mrt::Object>& data, const Text& text);
        static KindedMessage Kind4(const mrt::Ref<mrt::Object>& data, const Text& text);
        static KindedMessage Kind5(const mrt::Ref<mrt::Object>& data, const Text& text);
        static const Payload& EmptyPayload();
        mrt::Ref<mrt::Object> data;
        Text text;
        int32_t kind = 0;
        Payload payload;
    };

    // The item is present unless the record was default-built, in which case it is null and the
    // number is 0.
    struct ItemAndNumber
    {
        ItemAndNumber() = default;
        ItemAndNumber(const mrt::Ref<mrt::Object>& item, int64_t number);
        mrt::Ref<mrt::Object> item;
        int64_t number = 0;
    };

    // Each optional value travels with a flag that says whether it was given. Read the flag first:
    // get_Value returns 0 both when nothing was set and when 0 was set, and get_Text returns null
    // until a text is given.
    struct RequestOptions
    {
        bool get_HasText() const { return hasText; }
        const Text& get_Text() const { return text; }
        bool get_HasValue() const { return hasValue; }
        bool HasTimeout() const { return hasTimeout; }
        mrt::TimeSpan get_Timeout() const { return timeout; }
        int64_t get_Value() const { return value; }

        bool hasText = false;
        Text text;
        bool hasValue = false;
        bool hasTimeout = false;
        mrt::TimeSpan timeout;
        int64_t value = 0;
    };

    // Each operation returns a changed copy.
    struct RequestOptionsBuilder
    {
        // The literal rounds to exactly 2^64, which a double can hold without loss as it is a
        // power of two.
        static constexpr double kMaxTimeoutMilliseconds = 1.8446744073709552e19;

        // A null text is refused, so in the returned copy a set hasText comes with a text.
        RequestOptionsBuilder WithText(const Text& value) const;
        // Refused (argument error) beyond 2^64 milliseconds.
        RequestOptionsBuilder WithTimeout(mrt::TimeSpan timeout) const;
        RequestOptionsBuilder WithValue(int64_t value) const;
        // Hands out a copy, so the builder can be used further without changing options already
        // built. What was never given keeps its false flag.
        RequestOptions Build() const { return options; }

        RequestOptions options;
    };

    using FiveArgCallback = mrt::Delegate<void(mrt::Ref<mrt::Object>, Text, Text, Text, Text)>;

    // Three single flags and two flag arrays. The lookups go by position in the array, so a set of
    // 4 flags has the indexes 0 to 3.
    class FlagSetRecord final : public mrt::Object
    {
        MRT_CLASS(FlagSetRecord, mrt::Object)
    public:
        using Flags = mrt::Array<bool>;
        FlagSetRecord() = default;
        FlagSetRecord(bool first, bool second, bool third, const mrt::Ref<Flags>& firstSet, const mrt::Ref<Flags>& secondSet);

        // -1 logs an error through the deferred log and answers false; other
        // indexes outside the set raise an index error.
        bool IsInFirstSet(int32_t index) const;
        bool IsInSecondSet(int32_t index) const;
        mrt::Ref<mrt::String> ToString() const override;

        bool first = false;
        bool second = false;
        bool third = false;
        mrt::Ref<Flags> firstSet;
        mrt::Ref<Flags> secondSet;

        static void Bind(mrt::ClassBuilder<FlagSetRecord>& c);
    };

    // Off is 0 and also the default of ModeRecord, so a record nobody has filled in is off.
    enum class RecordMode : int32_t
    {
        Off = 0,
        Manual = 1,
        Automatic = 2,
    };

    enum class RecordScope : int32_t
    {
        Local = 0,
        Shared = 1,
    };

    // Five values without rules between them: the constructor accepts enabled together with the
    // mode Off, or confirmed together with pending.
    class ModeRecord final : public mrt::Object
    {
        MRT_CLASS(ModeRecord, mrt::Object)
    public:
        ModeRecord() = default;
        ModeRecord(bool enabled, RecordMode mode, RecordScope scope, bool confirmed, bool pending);
        bool get_Enabled() const { return enabled; }
        RecordMode get_Mode() const { return mode; }
        RecordScope get_Scope() const { return scope; }
        bool get_Confirmed() const { return confirmed; }
        bool get_Pending() const { return pending; }
        mrt::Ref<mrt::String> ToString() const override;

        bool enabled = false;
        RecordMode mode = RecordMode::Off;
        RecordScope scope = RecordScope::Local;
        bool confirmed = false;
        bool pending = false;

        static void Bind(mrt::ClassBuilder<ModeRecord>& c);
    };

    // Covers the two enums and the two runtime classes; the structs above are not registered.
    void RegisterValueRecordsClasses(mrt::Assembly& assembly);
}
