/*
 * Tests the serializer, the token reader and writer, and the text parser. The fixture's suite
 * setup calls Register once, so the record tests can build, write and read the managed classes
 * declared here. Full() and kFullText describe the same record as an object and as text, and the
 * record tests compare one with the other. Bad input goes through ErrorOf, which turns an
 * exception into its message. The JsonTokens tests stand outside the fixture and work on token
 * trees directly.
 */
#include "Platform/JsonSerializer/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

// This file's own names: its test program compiles as one unit.
namespace JsonSerializerTestsFile
{

using namespace mrt;
using jsonser::JsonConvert;
using jsonser::JsonException;
using jsonser::JsonReader;
using jsonser::JsonSerializer;
using jsonser::JsonToken;
using jsonser::JsonTokenType;
using jsonser::JsonWriter;

namespace JsonTest {

// Written as its number, so Angry is 2 in kFullText. Reading takes the number or a name given in
// Register; a text such as "Sulky" is refused.
enum class Mood : int32_t { Calm = 0, Angry = 2 };

// A plain value held inside its owner rather than through a Ref; as a member it becomes a nested
// object unless a converter takes it over.
struct Point
{
    float x = 0, y = 0;
    static void Bind(ClassBuilder<Point>& c)
    {
        c.Field("x", &Point::x);
        c.Field("y", &Point::y);
    }
};

class Entry final : public Object
{
    MRT_CLASS(Entry, Object)
    Ref<String> name;
    int32_t count = 0;
    static void Bind(ClassBuilder<Entry>& c)
    {
        c.Field("name", &Entry::name);
        c.Field("count", &Entry::count);
    }
};

// The base class's field is written ahead of the derived ones: kFullText starts with version and
// goes on with title.
class RecordBase : public Object
{
    MRT_CLASS(RecordBase, Object)
    int32_t version = 7;
    static void Bind(ClassBuilder<RecordBase>& c) { c.Field("version", &RecordBase::version); }
};

// An interface with nothing to create from JSON: a null member is written and read as null, while
// {} for it raises "Cannot create a JsonTest.IShape".
class IShape
{
public:
    virtual ~IShape() = default;
};

// Holds one member for each kind of value the tests need. The order of the Bind calls is the order
// in kFullText, so a new, moved or renamed field must be changed there too.
class Record final : public RecordBase
{
    MRT_CLASS(Record, RecordBase)
    Record()
    {
        // A constructor-made entry: reading must replace the list, not add.
        Ref<Entry> e = New<Entry>();
        e->name = Str("made by the constructor");
        // Member initializers run before the constructor's body, so the list declared further down
        // already exists here.
        entries->Add(e);
    }
    Ref<String> title;
    int64_t big = 0;
    uint64_t huge = 0;
    // The narrow integer of the error cases: 4294967296 is 2^32, whose low 32 bits are 0, so
    // without a range check it could pass as a harmless zero.
    int32_t small = 0;
    double ratio = 0;
    double limit = 0;
    float share = 0;
    bool done = false;
    Mood mood = Mood::Calm;
    Point origin;
    Ref<List<Ref<Entry>>> entries = New<List<Ref<Entry>>>();
    Ref<List<Ref<List<int32_t>>>> grid;
    Ref<Dictionary<Ref<String>, double>> weights;
    // JSON member names are texts, so the key 10 is written as "10" and parsed back to an integer;
    // a name such as "ten" is refused.
    Ref<Dictionary<int32_t, Ref<List<Ref<String>>>>> byId;
    // The declared type says nothing about the content: a whole number reads back as a boxed
    // int64_t, and an object or array stays a JsonValue tree.
    Ref<Object> lookup;
    Ref<Entry> nothing;
    Ref<IShape> shape;
    Ref<String> secret = Str("kept");
    int32_t keptByConstructor = 42;
    static void Bind(ClassBuilder<Record>& c)
    {
        c.Field("title", &Record::title);
        c.Field("big", &Record::big);
        c.Field("huge", &Record::huge);
        c.Field("small", &Record::small);
        c.Field("ratio", &Record::ratio);
        c.Field("limit", &Record::limit);
        c.Field("share", &Record::share);
        c.Field("done", &Record::done);
        c.Field("mood", &Record::mood);
        c.Field("origin", &Record::origin);
        c.Field("entries", &Record::entries);
        c.Field("grid", &Record::grid);
        c.Field("weights", &Record::weights);
        c.Field("byId", &Record::byId);
        c.Field("lookup", &Record::lookup);
        c.Field("nothing", &Record::nothing);
        c.Field("shape", &Record::shape);
        // Left out of the text, so a record that is read keeps the constructor's "kept".
        c.Field("secret", &Record::secret).NonSerialized();
        c.Field("keptByConstructor", &Record::keptByConstructor);
    }
};

// Reads a list of texts from an array token by token, skipping other
// tokens, and writes through a token tree.
class TextListConverter final : public jsonser::JsonConverter
{
    MRT_CLASS(TextListConverter, jsonser::JsonConverter)
    bool CanConvert(ClassInfo*) override { return true; }
    // Collects texts up to the first null or array end. For ["a",1,"b",null,"c"] the 1 matches
    // neither branch and is passed over, the null ends the loop, and the result is a and b. The
    // unread "c" does no harm, as the serializer goes on after the whole value.
    Ref<Object> ReadJson(JsonReader& reader, ClassInfo*, const Ref<Object>&, JsonSerializer&) override
    {
        auto list = New<List<Ref<String>>>();
        // Anything but an array gives an empty list, not null: "x" reads as a list with Count 0.
        if (reader.TokenType() != JsonTokenType::StartArray)
            return list;
        // The reader stands on the array's start, so the first Read reaches the first element.
        while (reader.Read())
        {
            if (reader.TokenType() == JsonTokenType::String)
                list->Add(Str(reader.Value().get<std::string>()));
            else if (reader.TokenType() == JsonTokenType::Null || reader.TokenType() == JsonTokenType::EndArray)
                break;
        }
        return list;
    }
    void WriteJson(JsonWriter& writer, const Ref<Object>& value, JsonSerializer& serializer) override
    {
        // A fresh serializer without converters turns the list into a tree, which then goes into
        // the writer as one finished value.
        writer.WriteToken(JsonSerializer().ToToken(value));
        (void)serializer;
    }
};

class Tagged final : public Object
{
    MRT_CLASS(Tagged, Object)
    Ref<List<Ref<String>>> tags;
    static void Bind(ClassBuilder<Tagged>& c)
    {
        // Ties the converter to this one field, so it works even through JsonConvert, where no
        // converter list is passed.
        c.Field("tags", &Tagged::tags).Attr<jsonser::JsonConverterAttribute>(TypeOf<TextListConverter>::Get());
    }
};

// A point written as [x, y]; read-only when told so.
class PointConverter final : public jsonser::JsonConverter
{
    MRT_CLASS(PointConverter, jsonser::JsonConverter)
    bool writes = true;
    // Matches Point alone, so a serializer holding this converter still handles the record around
    // the point in the usual way.
    bool CanConvert(ClassInfo* t) override { return t == TypeOf<Point>::Get(); }
    // Asked when writing: with false the serializer falls back to the {"x":..,"y":..} form.
    bool CanWrite() override { return writes; }
    Ref<Object> ReadJson(JsonReader& reader, ClassInfo*, const Ref<Object>&, JsonSerializer&) override
    {
        // Loading the whole array also leaves the reader on its last token, which is where a
        // converter has to end.
        JsonToken t = reader.LoadToken();
        // at() throws when an element is missing, so a shorter array cannot yield a half-filled
        // point. The value is boxed because converters hand back objects.
        return BoxValue(Point{t.at(0).get<float>(), t.at(1).get<float>()});
    }
    void WriteJson(JsonWriter& writer, const Ref<Object>& value, JsonSerializer&) override
    {
        const Point& p = Unbox<Point>(value);
        writer.WriteStartArray();
        // Widening to double keeps the float's exact value: 0.5 stays 0.5, but 0.1f would become
        // 0.10000000149011612. The serializer's own float members keep the short form, as share
        // shows.
        writer.WriteValue(static_cast<double>(p.x));
        writer.WriteValue(static_cast<double>(p.y));
        writer.WriteEndArray();
    }
};

// Runs its body once per process, however often it is called, so the same classes are not added to
// the registry twice.
void Register()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    jsonser::RegisterJsonSerializerClasses();
    Assembly& a = Registry::Get().AddAssembly("JsonTest.dll");
    // The names given here are what lets {"mood":"Angry"} read as an enum value.
    a.Register<Mood>("JsonTest", "Mood").Value("Calm", Mood::Calm).Value("Angry", Mood::Angry);
    a.Register<Point>("JsonTest", "Point");
    a.Register<Entry>("JsonTest", "Entry");
    a.Register<RecordBase>("JsonTest", "RecordBase");
    a.Register<IShape>("JsonTest", "IShape");
    a.Register<Record>("JsonTest", "Record");
    a.Register<TextListConverter>("JsonTest", "TextListConverter");
    a.Register<Tagged>("JsonTest", "Tagged");
    a.Register<PointConverter>("JsonTest", "PointConverter");
    // The two dictionary types that Record uses, for weights and byId; a member with another key
    // or value type needs its own line here.
    jsonser::RegisterDictionary<Ref<String>, double>();
    jsonser::RegisterDictionary<int32_t, Ref<List<Ref<String>>>>();
}

struct JsonSerializerTests : ::testing::Test
{
    // GoogleTest calls this once before the suite's first test, so New and TypeOf meet registered
    // classes in each TEST_F.
    static void SetUpTestSuite() { Register(); }

    // Builds the record that kFullText spells out, with values picked for their edge cases. The
    // title, nothing and shape members stay null on purpose, to show that nulls are written.
    static Ref<Record> Full()
    {
        Ref<Record> r = New<Record>();
        // Drops the entry made by the constructor; otherwise the text would list three elements
        // instead of two.
        r->entries->Clear();
        Ref<Entry> e = New<Entry>();
        e->name = Str("Überzahl");
        e->count = 3;
        r->entries->Add(e);
        r->entries->Add(nullptr);
        // This is 9007199254740993. A detour through double would give 9007199254740992, so the
        // exact digits in the text prove that integers stay integers.
        r->big = (int64_t(1) << 53) + 1; // not a double
        // Above the int64_t maximum, so it survives only if unsigned values have their own path.
        r->huge = std::numeric_limits<uint64_t>::max();
        r->small = -5;
        // JSON has no number for NaN or the infinities, so this and the limit are written as
        // texts.
        r->ratio = std::numeric_limits<double>::quiet_NaN();
        r->limit = -std::numeric_limits<double>::infinity();
        // Expected as 0.1: the shortest digits that give the same float, not those of the widened
        // double.
        r->share = 0.1f;
        r->done = true;
        r->mood = Mood::Angry;
        r->origin = {1.5f, -2};
        r->grid = New<List<Ref<List<int32_t>>>>();
        r->grid->Add(List<int32_t>::From({1, 2}));
        r->grid->Add(New<List<int32_t>>());
        r->weights = New<Dictionary<Ref<String>, double>>();
        // Added ahead of alpha so that sorted output would differ from insertion order.
        r->weights->Set(Str("zeta"), 0.3);
        r->weights->Set(Str("alpha"), 1e21);
        r->byId = New<Dictionary<int32_t, Ref<List<Ref<String>>>>>();
        r->byId->Set(10, List<Ref<String>>::From({Str("x"), nullptr}));
        r->byId->Set(-1, nullptr);
        // Boxed as int32_t, yet it comes back as int64_t, since the text 12 carries no type.
        r->lookup = BoxValue<int32_t>(12);
        return r;
    }

    // Compared character for character, so spacing, member order and number forms such as -2.0 and
    // 1e+21 all count. The secret member is missing because it is not serialized.
    static constexpr const char* kFullText =
        R"({"version":7,"title":null,"big":9007199254740993,"huge":18446744073709551615,"small":-5,"ratio":"NaN",)"
        R"("limit":"-Infinity","share":0.1,"done":true,"mood":2,"origin":{"x":1.5,"y":-2.0},)"
        R"("entries":[{"name":"Überzahl","count":3},null],"grid":[[1,2],[]],"weights":{"zeta":0.3,"alpha":1e+21},)"
        R"("byId":{"10":["x",null],"-1":null},"lookup":12,"nothing":null,"shape":null,"keptByConstructor":42})";
};

// Gives the message of a JsonException, or a fixed text when nothing was thrown, so a search for
// the expected words then fails and the output shows why. Exceptions of other types pass through
// and fail the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const JsonException::Throwable& e)
    {
        return e.Get()->GetMessage()->ToUtf8();
    }
    return "(no error)";
}

TEST_F(JsonSerializerTests, ARecordIsWrittenInDeclaredOrderWithNullsNaNAndExactIntegers)
{
    JsonSerializer s;
    EXPECT_EQ(s.Serialize(Full()), kFullText);
}

TEST_F(JsonSerializerTests, ARecordRoundTrips)
{
    JsonSerializer s;
    Ref<Record> r = Cast<Record>(s.Deserialize(kFullText, TypeOf<Record>::Get()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, nullptr);
    EXPECT_EQ(r->big, (int64_t(1) << 53) + 1);
    EXPECT_EQ(r->huge, std::numeric_limits<uint64_t>::max());
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(r->ratio));
    EXPECT_EQ(r->limit, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(r->share, 0.1f);
    EXPECT_EQ(r->mood, Mood::Angry);
    EXPECT_EQ(r->origin.y, -2.0f);
    // ASSERT rather than EXPECT: the lines below index the list and must not run when it is too
    // short.
    ASSERT_EQ(r->entries->Count(), 2) << "the constructor's entry is replaced, not kept";
    EXPECT_EQ((*r->entries)[0]->name->ToUtf8(), "Überzahl");
    EXPECT_EQ((*r->entries)[1], nullptr);
    EXPECT_EQ((*(*r->grid)[0])[1], 2);
    EXPECT_EQ(r->weights->Keys().front()->ToUtf8(), "zeta") << "insertion order";
    EXPECT_EQ(r->byId->Keys(), (std::vector<int32_t>{10, -1}));
    EXPECT_EQ(Unbox<int64_t>(r->lookup), 12) << "an object member reads back as a plain number";
    EXPECT_EQ(r->secret->ToUtf8(), "kept") << "not serialized, so the constructor's value stays";
    EXPECT_EQ(s.Serialize(r), kFullText);
    // Copy has to keep what the text keeps, including null elements and insertion order.
    EXPECT_EQ(s.Serialize(s.Copy(r)), kFullText);
}

TEST_F(JsonSerializerTests, ReadingKeepsWhatTheTextLacksAndSkipsWhatTheClassLacks)
{
    // SMALL finds the field small, the unknown member is skipped with its nested content, and
    // entries is absent, so the constructor's single entry remains.
    Ref<Record> r = JsonConvert::DeserializeObject<Record>(Str(R"({"SMALL":3,"unknown":{"deep":[1,2]},"title":"t"})"));
    EXPECT_EQ(r->small, 3) << "names match ignoring case when nothing matches exactly";
    EXPECT_EQ(r->title->ToUtf8(), "t");
    EXPECT_EQ(r->keptByConstructor, 42);
    EXPECT_EQ(r->entries->Count(), 1);

    Ref<Record> target = New<Record>();
    // Fills an existing object: the empty array takes entries from one element to none, whereas an
    // absent member would have left it alone.
    JsonConvert::PopulateObject(Str(R"({"entries":[],"lookup":{"a":[1,{"b":null}]}})"), target);
    EXPECT_EQ(target->entries->Count(), 0);
    ASSERT_TRUE(Is<jsonser::JsonValue>(target->lookup)) << "a structured object member stays a plain tree";
    EXPECT_EQ(JsonSerializer().ToToken(target->lookup).dump(), R"({"a":[1,{"b":null}]})");
}

TEST_F(JsonSerializerTests, BadInputRaisesAClearErrorNamingThePlace)
{
    // 200 levels against a limit of 128. The brackets balance, so depth is the only reason to
    // refuse the text.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case
    {
        std::string text;
        // A part of the message, looked up with find, so a case can name just the place or just
        // the reason. In the case with the bytes C3 28, the first byte opens a two-byte UTF-8
        // sequence that the second does not continue.
        std::string error;
    } cases[] = {
        {R"({"small":)", "Invalid JSON"},
        {R"({"small":1} x)", "Invalid JSON"},
        {R"({"small":"3"})", "Cannot read a string as System.Int32 at 'small'"},
        {R"({"small":4294967296})", "Value 4294967296 is out of range for System.Int32 at 'small'"},
        {R"({"small":1.5})", "Cannot read a fractional number as System.Int32 at 'small'"},
        {R"({"huge":-1})", "out of range for System.UInt64 at 'huge'"},
        {R"({"done":null})", "Cannot read null as System.Boolean at 'done'"},
        {R"({"ratio":"nan"})", "Cannot read a string as System.Double at 'ratio'"},
        {R"({"entries":{"name":"x"}})", "Cannot read an object as System.Collections.Generic.List`1"},
        {R"({"entries":[{"count":[]}]})", "at 'entries[0].count'"},
        {R"({"shape":{}})", "Cannot create a JsonTest.IShape from JSON at 'shape'"},
        {R"({"byId":{"ten":[]}})", "The key 'ten' is no System.Int32"},
        {R"({"mood":"Sulky"})", "Cannot read a string as JsonTest.Mood at 'mood'"},
        {"[1]", "Cannot read an array as JsonTest.Record at the root"},
        {"{\"title\":\"\xC3\x28\"}", "Invalid JSON"},
        {"{\"lookup\":" + deep + "}", "nested deeper than 128"},
    };
    // One serializer for all of them as well: a failed read leaves nothing
    // of its place behind for the next one's message.
    JsonSerializer reused;
    for (const Case& c : cases)
    {
        std::string error = ErrorOf([&] { JsonSerializer().Deserialize(c.text, TypeOf<Record>::Get()); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  gave: " << error;
        error = ErrorOf([&] { reused.Deserialize(c.text, TypeOf<Record>::Get()); });
        EXPECT_NE(error.find(c.error), std::string::npos) << "reused serializer: " << c.text << "\n  gave: " << error;
    }
    // The cases above failed inside entries[0] on this same serializer; a leftover path would show
    // up in this message.
    EXPECT_EQ(ErrorOf([&] { reused.Deserialize(R"({"small":"3"})", TypeOf<Record>::Get()); }).find("entries"), std::string::npos);
    // Names still read as enum values.
    EXPECT_EQ(Cast<Record>(JsonSerializer().Deserialize(R"({"mood":"Angry"})", TypeOf<Record>::Get()))->mood, Mood::Angry);
}

TEST_F(JsonSerializerTests, AReferenceLoopIsRefusedWhenWriting)
{
    auto list = New<List<Ref<Object>>>();
    // The list becomes its own element, so writing it would never reach an end without a check.
    list->Add(list);
    EXPECT_NE(ErrorOf([&] { JsonSerializer().Serialize(list); }).find("a reference loop?"), std::string::npos);
    list->Clear(); // the loop would keep the list alive
}

TEST_F(JsonSerializerTests, ConvertersOfTheListAndOfAFieldTakeOverTheirTypes)
{
    // Kept in a variable because the serializer works with this same object: changing writes
    // further down alters what s does.
    auto points = New<PointConverter>();
    JsonSerializer s({points});
    Ref<Record> r = New<Record>();
    r->origin = {0.5f, 4};
    JsonToken written = s.ToToken(r);
    EXPECT_EQ(written["origin"].dump(), "[0.5,4.0]");
    // Reading [0.5,4.0] back passes through the converter's ReadJson, the reverse of the step
    // above.
    Ref<Record> back = Cast<Record>(s.FromToken(written, TypeOf<Record>::Get()));
    EXPECT_EQ(back->origin.x, 0.5f);
    EXPECT_EQ(back->origin.y, 4.0f);

    points->writes = false;
    EXPECT_EQ(s.ToToken(r)["origin"].dump(), R"({"x":0.5,"y":4.0})") << "a read-only converter leaves writing alone";

    // The field's own converter reads token by token and stops at a null.
    Ref<Tagged> t = JsonConvert::DeserializeObject<Tagged>(Str(R"({"tags":["a",1,"b",null,"c"]})"));
    ASSERT_EQ(t->tags->Count(), 2);
    EXPECT_EQ((*t->tags)[1]->ToUtf8(), "b");
    EXPECT_EQ(JsonConvert::SerializeObject(t)->ToUtf8(), R"({"tags":["a","b"]})");
    EXPECT_EQ(JsonConvert::DeserializeObject<Tagged>(Str(R"({"tags":"x"})"))->tags->Count(), 0);
}

TEST(JsonTokens, ParsingGivesTheLibraryReadersTreeAndRefusals)
{
    // The library's own tree reader, with the depth limit as a callback, is
    // the reference: same members in the same order, a repeated key in its
    // first place with its last value, the same refusals.
    const auto reference = [](const std::string& text, std::string& error) {
        bool tooDeep = false;
        JsonToken::parser_callback_t limit = [&](int depth, JsonToken::parse_event_t, JsonToken&) {
            // Once set, the flag stays set, so the rest of the tree is discarded while the library
            // still checks the syntax. For 200 levels followed by " x" the syntax error therefore
            // wins over the depth error, and ParseToken must agree.
            tooDeep = tooDeep || depth > jsonser::kMaxDepth;
            return !tooDeep;
        };
        try
        {
            JsonToken tree = JsonToken::parse(text, limit);
            if (tooDeep)
                error = "nested deeper";
            return tree.dump();
        }
        catch (const JsonToken::exception& e)
        {
            error = std::string("Invalid JSON: ") + e.what();
            return std::string();
        }
    };
    std::string big = "{";
    // Keys repeat from i = 1700 on, where k0 comes again. Each multiple of 7 also adds a k3, the
    // first right after k0, so k3 keeps the second place and ends with the value of the last one,
    // [2996].
    for (int i = 0; i < 3000; ++i)
        big += "\"k" + std::to_string(i % 1700) + "\":" + std::to_string(i) + (i % 7 == 0 ? ",\"k3\":[" + std::to_string(i) + "]," : ",");
    big += "\"last\":{\"k1\":1,\"k1\":2}}";
    // Wraps the inner text in the given number of arrays; 128 and 129 levels, empty or holding a
    // value, probe both sides of the limit.
    const auto nested = [](int levels, const std::string& inner) { return std::string(levels, '[') + inner + std::string(levels, ']'); };
    const std::string cases[] = {
        big,
        R"({"a":1,"b":2,"a":{"x":[true,null,-3,4.5,18446744073709551615]},"c":"\u00e9"})",
        R"("just text")",
        "42",
        "[]",
        nested(128, ""),
        nested(128, "1"),
        nested(129, ""),
        nested(129, "1"),
        "{\"a\":" + nested(127, "{}") + "}",
        "{\"a\":" + nested(128, "{\"b\":1}") + "}",
        nested(300, "1"),
        nested(200, "1") + " x",
        R"({"a":1} x)",
        R"({"a":)",
        "",
        "{\"a\":\"\xC3\x28\"}",
    };
    for (const std::string& text : cases)
    {
        std::string expectedError;
        const std::string expected = reference(text, expectedError);
        std::string error;
        std::string got;
        try
        {
            got = jsonser::ParseToken(text).dump();
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            error = e.Get()->GetMessage()->ToUtf8();
        }
        // Keeps failure output readable, as the first case runs to thousands of members.
        const std::string shown = text.substr(0, 60);
        // Three outcomes: both accept and the trees match, both refuse for depth, or both refuse
        // with the same syntax message.
        if (expectedError.empty())
        {
            EXPECT_EQ(error, "") << shown;
            EXPECT_EQ(got, expected) << shown;
        }
        else if (expectedError == "nested deeper")
            EXPECT_NE(error.find("nested deeper than 128"), std::string::npos) << shown << "\n  gave: " << error;
        else // the message passes through a managed string
            EXPECT_EQ(error, mrt::String::FromUtf8(expectedError)->ToUtf8()) << shown;
    }
}

TEST(JsonTokens, TheReaderWalksTokensAndLoadTokenSkipsAWholeValue)
{
    // Needs a variable of its own: the readers keep a reference, so a temporary tree would be gone
    // before the first step.
    JsonToken tree = jsonser::ParseToken(R"({"a":[1,"x",null],"b":{"c":true},"d":2.5})");
    JsonReader r(tree);
    // The reader already stands on the first token, so the loop records before it reads; reading
    // first would lose the outer StartObject.
    std::vector<JsonTokenType> seen;
    do
        seen.push_back(r.TokenType());
    while (r.Read());
    using T = JsonTokenType;
    EXPECT_EQ(seen, (std::vector<T>{T::StartObject, T::PropertyName, T::StartArray, T::Integer, T::String, T::Null, T::EndArray,
                                    T::PropertyName, T::StartObject, T::PropertyName, T::Boolean, T::EndObject, T::PropertyName,
                                    T::Float, T::EndObject}));
    EXPECT_FALSE(r.Read());
    EXPECT_EQ(r.TokenType(), T::None);

    // Each reader has its own position, so a second one starts afresh on the same tree.
    JsonReader l(tree);
    l.Read();
    EXPECT_EQ(l.Value().get<std::string>(), "a");
    EXPECT_EQ(l.LoadToken().dump(), R"([1,"x",null])") << "from a property name, the value after it";
    EXPECT_EQ(l.TokenType(), T::EndArray);
    // LoadToken stopped on the array's last token, so one Read reaches the name b and the next the
    // object under it.
    l.Read();
    l.Read();
    EXPECT_EQ(l.Path(), "b");
    EXPECT_EQ(l.LoadToken().dump(), R"({"c":true})");
    l.Read();
    l.Read();
    EXPECT_EQ(l.Value().get<double>(), 2.5);
    EXPECT_EQ(l.Path(), "d");

    // The whole value loaded first is the tree itself; the reader then
    // stands on its last token, as after any LoadToken.
    JsonReader whole(tree);
    // Comparing addresses proves that nothing was copied.
    EXPECT_EQ(&whole.LoadTokenView(), &tree);
    EXPECT_EQ(whole.TokenType(), T::EndObject);
    EXPECT_EQ(whole.Depth(), 0);
    EXPECT_FALSE(whole.Read());
    // The Read above ran past the end, so no current value is left.
    EXPECT_THROW(whole.LoadToken(), JsonException::Throwable) << "nothing left to load";
    JsonToken scalar = 7;
    JsonReader one(scalar);
    EXPECT_EQ(one.LoadToken(), scalar);
    EXPECT_EQ(one.TokenType(), T::Integer) << "a scalar is its own last token";
    EXPECT_FALSE(one.Read());
}

TEST(JsonTokens, TheWriterBuildsATreeAndRefusesMisuse)
{
    // A name has to come before each value inside an object, while array elements go in without
    // one; each end call must match the innermost open start.
    JsonWriter w;
    w.WriteStartObject();
    w.WritePropertyName("n");
    w.WriteValue(std::numeric_limits<double>::infinity());
    w.WritePropertyName("list");
    w.WriteStartArray();
    w.WriteValue(int64_t(-3));
    w.WriteStartObject();
    w.WriteEndObject();
    w.WriteEndArray();
    w.WritePropertyName("z");
    w.WriteNull();
    w.WriteEndObject();
    // Complete only because the outermost object has been closed.
    EXPECT_TRUE(w.IsComplete());
    EXPECT_EQ(jsonser::WriteToken(w.Result()), R"({"n":"Infinity","list":[-3,{}],"z":null})");

    JsonWriter bad;
    bad.WriteStartObject();
    EXPECT_THROW(bad.WriteValue(true), JsonException::Throwable) << "a value needs a name inside an object";
    // The refused value left the object open, so an array end does not match it, and the writer
    // stays incomplete.
    EXPECT_THROW(bad.WriteEndArray(), JsonException::Throwable);
    EXPECT_FALSE(bad.IsComplete());
}

} // namespace JsonTest

}  // namespace JsonSerializerTestsFile
