/*
 * Builds the value records, derives changed options from a builder, and prints and registers the
 * two state records. The value constructors and WithText pass their required references through
 * RequireNotNull, so a null is stopped before the record is handed out. The state records store
 * what they are given without checks; their flag lookups share one helper, and a null set is still
 * printable. Only the state records and their enums are made known to the assembly.
 */
#include "game/foundation/core/ValueRecords.h"

#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/core/ByteArrayHelpers.h"
#include "game/foundation/core/DeferredLog.h"

namespace Game
{
    namespace
    {
        // A missing set reads null and an empty one reads [], so the text tells the two apart.
        std::u16string FlagsText(const mrt::Ref<FlagSetRecord::Flags>& flags)
        {
            if (!flags)
                return u"null";
            std::u16string out = u"[";
            for (int32_t i = 0; i < flags->Length(); ++i)
            {
                if (i > 0)
                    out += u", ";
                out += mrt::FormatNumber((*flags)[i]);
            }
            return out + u"]";
        }

        // The lookup behind both sets. The -1 case comes before the array is touched, so it
        // answers false even when the set is null.
        bool Flag(const mrt::Ref<FlagSetRecord::Flags>& flags, int32_t index)
        {
            if (index == -1)
            {
                DeferredLog::Error(mrt::Str("FlagSetRecord: no flag has the index -1."));
                return false;
            }
            // The unsigned comparison covers both ends at once: -2 becomes 4294967294, which is
            // past the length of any array. With a set of 3 flags, index 2 passes and index 3
            // throws.
            if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(flags->Length()))
                mrt::Throw<mrt::IndexOutOfRangeException>("Index was outside the bounds of the array.");
            return (*flags)[index];
        }
    }

    // The code is stored as it comes; only the text is required.
    CodeAndText::CodeAndText(int32_t code_, const Text& text_) : code(code_), text(ByteArrayHelpers::RequireNotNull(text_, "text")) {}

    // The checks run in the order the fields are declared, so with a null second and a null third
    // text it is the second that is refused.
    TextTriple::TextTriple(const Text& a, const Text& b, const Text& c)
        : first(ByteArrayHelpers::RequireNotNull(a, "first")), second(ByteArrayHelpers::RequireNotNull(b, "second")),
          third(ByteArrayHelpers::RequireNotNull(c, "third"))
    {
    }

    // The log line is written before the payload is checked, so a refused payload still leaves its
    // line. The triple is copied without a new check: a default-built one brings its null texts
    // along.
    TripleWithPayload::TripleWithPayload(const TextTriple& triple_, const Payload& payload_)
    {
        DeferredLog::Log(mrt::Str("TripleWithPayload created"));
        triple = triple_;
        payload = ByteArrayHelpers::RequireNotNull(payload_, "payload");
    }

    // The data may be null, the text and the payload may not. The kind is not range-checked here;
    // the factories below supply 0 to 5.
    KindedMessage::KindedMessage(const mrt::Ref<mrt::Object>& data_, const Text& text_, int32_t kind_, const Payload& payload_)
        : data(data_), text(ByteArrayHelpers::RequireNotNull(text_, "text")), kind(kind_),
          payload(ByteArrayHelpers::RequireNotNull(payload_, "payload"))
    {
    }

    // The array is made on the first call, and the holder on the heap is never deleted, so the
    // returned reference stays valid even while other statics are destroyed at exit. With length 0
    // there is no element through which one message could change another.
    const Payload& KindedMessage::EmptyPayload()
    {
        static const Payload* s_Empty = new Payload(mrt::Array<uint8_t>::New(0));
        return *s_Empty;
    }

    // The braces call the four-argument constructor, so the factories get its null checks. Kind0
    // therefore refuses a null payload instead of putting the empty one in its place.
    KindedMessage KindedMessage::Kind0(const mrt::Ref<mrt::Object>& d, const Text& t, const Payload& p) { return {d, t, 0, p}; }
    KindedMessage KindedMessage::Kind1(const mrt::Ref<mrt::Object>& d, const Text& t) { return {d, t, 1, EmptyPayload()}; }
    KindedMessage KindedMessage::Kind2(const mrt::Ref<mrt::Object>& d, const Text& t) { return {d, t, 2, EmptyPayload()}; }
    KindedMessage KindedMessage::Kind3(const mrt::Ref<mrt::Object>& d, const Text& t) { return {d, t, 3, EmptyPayload()}; }
    KindedMessage KindedMessage::Kind4(const mrt::Ref<mrt::Object>& d, const Text& t) { return {d, t, 4, EmptyPayload()}; }
    KindedMessage KindedMessage::Kind5(const mrt::Ref<mrt::Object>& d, const Text& t) { return {d, t, 5, EmptyPayload()}; }

    // The item is required, while the number may be anything, negative values and 0 included.
    ItemAndNumber::ItemAndNumber(const mrt::Ref<mrt::Object>& item_, int64_t number_)
        : item(ByteArrayHelpers::RequireNotNull(item_, "item")), number(number_)
    {
    }

    // The change goes into a copy, so one builder can be the start of several variants: two
    // WithText calls on the same builder give two results that do not affect each other.
    RequestOptionsBuilder RequestOptionsBuilder::WithText(const Text& value) const
    {
        RequestOptionsBuilder copy = *this;
        copy.options.text = ByteArrayHelpers::RequireNotNull(value, "text");
        copy.options.hasText = true;
        return copy;
    }

    RequestOptionsBuilder RequestOptionsBuilder::WithTimeout(mrt::TimeSpan timeout) const
    {
        if (static_cast<double>(timeout.get_Ticks()) / mrt::TimeSpan::kTicksPerMillisecond > kMaxTimeoutMilliseconds)
            mrt::Throw<mrt::ArgumentException>("The timeout is too long.", "timeout");
        RequestOptionsBuilder copy = *this;
        copy.options.timeout = timeout;
        // The flag, not the value, marks the timeout as given, so a timeout of zero still counts.
        copy.options.hasTimeout = true;
        return copy;
    }

    RequestOptionsBuilder RequestOptionsBuilder::WithValue(int64_t value) const
    {
        RequestOptionsBuilder copy = *this;
        copy.options.value = value;
        // Without the flag a given 0 could not be told from the default 0.
        copy.options.hasValue = true;
        return copy;
    }

    // The record refers to the caller's arrays rather than to copies of their elements, so a later
    // change to an array shows in the lookups and in the text.
    FlagSetRecord::FlagSetRecord(bool a, bool b, bool c, const mrt::Ref<Flags>& firstSet_, const mrt::Ref<Flags>& secondSet_)
        : first(a), second(b), third(c), firstSet(firstSet_), secondSet(secondSet_)
    {
    }

    bool FlagSetRecord::IsInFirstSet(int32_t index) const { return Flag(firstSet, index); }
    bool FlagSetRecord::IsInSecondSet(int32_t index) const { return Flag(secondSet, index); }

    mrt::Ref<mrt::String> FlagSetRecord::ToString() const
    {
        // The strings made by FlagsText are temporaries that live until the end of this full
        // expression, so the views are valid while Format runs. A view kept in a variable before
        // the call would point at a destroyed string.
        return mrt::Format(u"FlagSetRecord(first={0}, second={1}, third={2}, firstSet={3}, secondSet={4})", first, second, third,
                           std::u16string_view(FlagsText(firstSet)), std::u16string_view(FlagsText(secondSet)));
    }

    // The fields are listed by hand, so a new field needs its own line here to be known through
    // reflection.
    void FlagSetRecord::Bind(mrt::ClassBuilder<FlagSetRecord>& c)
    {
        c.Field("first", &FlagSetRecord::first);
        c.Field("second", &FlagSetRecord::second);
        c.Field("third", &FlagSetRecord::third);
        c.Field("firstSet", &FlagSetRecord::firstSet);
        c.Field("secondSet", &FlagSetRecord::secondSet);
    }

    ModeRecord::ModeRecord(bool enabled_, RecordMode mode_, RecordScope scope_, bool confirmed_, bool pending_)
        : enabled(enabled_), mode(mode_), scope(scope_), confirmed(confirmed_), pending(pending_)
    {
    }

    mrt::Ref<mrt::String> ModeRecord::ToString() const
    {
        return mrt::Format(u"ModeRecord(enabled={0}, mode={1}, scope={2}, confirmed={3}, pending={4})", enabled,
                           mrt::BoxValue(mode), mrt::BoxValue(scope), confirmed, pending);
    }

    void ModeRecord::Bind(mrt::ClassBuilder<ModeRecord>& c)
    {
        c.Field("enabled", &ModeRecord::enabled);
        c.Field("mode", &ModeRecord::mode);
        c.Field("scope", &ModeRecord::scope);
        c.Field("confirmed", &ModeRecord::confirmed);
        c.Field("pending", &ModeRecord::pending);
    }

    // The value records hold references, so they stay plain C++ values
    // outside the registry (a registered value type is plain data).
    void RegisterValueRecordsClasses(mrt::Assembly& assembly)
    {
        // The names and values repeat the enums in the header, so a member added there needs its
        // entry here as well.
        assembly.Register<RecordMode>("Game", "RecordMode")
            .Value("Off", RecordMode::Off)
            .Value("Manual", RecordMode::Manual)
            .Value("Automatic", RecordMode::Automatic);
        assembly.Register<RecordScope>("Game", "RecordScope").Value("Local", RecordScope::Local).Value("Shared", RecordScope::Shared);
        assembly.Register<FlagSetRecord>("Game", "FlagSetRecord");
        assembly.Register<ModeRecord>("Game", "ModeRecord");
    }
}
