/*
 * Checks that the text JsonSerializer writes straight from an object equals, byte for byte, the
 * text got by turning the object into a token tree first. Text takes the direct way through
 * Serialize, TreeText the way through ToToken and WriteToken, and most tests compare the two over
 * objects filled with edge values. A few expected texts are spelled out as well, since two writers
 * that agree could still both be wrong. The fixture registers the sample classes before its tests
 * create any. The last test needs no classes: it compares the appending functions for strings,
 * tokens and numbers with WriteToken.
 */
#include "Platform/JsonSerializer/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Nullable.h"

// This file's own names: its test program compiles as one unit.
namespace JsonTextTestsFile
{

using namespace mrt;
using jsonser::JsonSerializer;
using jsonser::JsonToken;

namespace JsonTextTest {

enum class Shade : int32_t { Dark = -1, Light = 3 };

// A value type, so it reaches a converter boxed. It pairs a float with a double because the two
// are written by separate number routines.
struct Spot
{
    float x = 0;
    double y = 0;
    static void Bind(ClassBuilder<Spot>& c)
    {
        c.Field("x", &Spot::x);
        c.Field("y", &Spot::y);
    }
};

// One field for each kind of value the writer has to tell apart. Bind lists them in the order they
// are written, and tests rely on it: "text" has to open the object, and "anything" has to come
// before "child" where the order of noted objects is checked.
class Sample final : public Object
{
    MRT_CLASS(Sample, Object)
    Ref<String> text;
    char16_t letter = u'a';
    int8_t i1 = 0;
    uint8_t u1 = 0;
    int16_t i2 = 0;
    uint16_t u2 = 0;
    int32_t i4 = 0;
    uint32_t u4 = 0;
    int64_t i8 = 0;
    uint64_t u8 = 0;
    float single = 0;
    double number = 0;
    bool flag = false;
    Shade shade = Shade::Light;
    Spot spot;
    Nullable<int32_t> maybe;
    Ref<Array<int32_t>> counts;
    Ref<List<Ref<String>>> names;
    Ref<Dictionary<Ref<String>, int32_t>> byName;
    Ref<Dictionary<int64_t, Ref<String>>> byNumber;
    Ref<Object> anything;
    Ref<Sample> child;
    static void Bind(ClassBuilder<Sample>& c)
    {
        c.Field("text", &Sample::text);
        c.Field("letter", &Sample::letter);
        c.Field("i1", &Sample::i1);
        c.Field("u1", &Sample::u1);
        c.Field("i2", &Sample::i2);
        c.Field("u2", &Sample::u2);
        c.Field("i4", &Sample::i4);
        c.Field("u4", &Sample::u4);
        c.Field("i8", &Sample::i8);
        c.Field("u8", &Sample::u8);
        c.Field("single", &Sample::single);
        c.Field("number", &Sample::number);
        c.Field("flag", &Sample::flag);
        c.Field("shade", &Sample::shade);
        c.Field("spot", &Sample::spot);
        c.Field("maybe", &Sample::maybe);
        c.Field("counts", &Sample::counts);
        c.Field("names", &Sample::names);
        c.Field("byName", &Sample::byName);
        c.Field("byNumber", &Sample::byNumber);
        c.Field("anything", &Sample::anything);
        c.Field("child", &Sample::child);
    }
};

// A parent and a child that both declare "value": the tree keeps the
// parent's place and the child's value.
class ShadowBase : public Object
{
    MRT_CLASS(ShadowBase, Object)
    int32_t value = 1;
    int32_t before = 2;
    static void Bind(ClassBuilder<ShadowBase>& c)
    {
        c.Field("value", &ShadowBase::value);
        c.Field("before", &ShadowBase::before);
    }
};

class Shadow final : public ShadowBase
{
    MRT_CLASS(Shadow, ShadowBase)
    Ref<String> value = Str("mine");
    // Only this class's own member is bound here. The parent's Bind gives "value" and "before"
    // too, so the writer meets the name "value" twice, once as a number and once as a text.
    static void Bind(ClassBuilder<Shadow>& c) { c.Field("value", &Shadow::value); }
};

// Writes a spot as [x, y] and a text as an object holding it.
class SpotConverter final : public jsonser::JsonConverter
{
    MRT_CLASS(SpotConverter, jsonser::JsonConverter)
    bool CanConvert(ClassInfo* t) override { return t == TypeOf<Spot>::Get(); }
    // The tests that use this converter only write, so reading gives back null.
    Ref<Object> ReadJson(jsonser::JsonReader&, ClassInfo*, const Ref<Object>&, JsonSerializer&) override { return nullptr; }
    void WriteJson(jsonser::JsonWriter& writer, const Ref<Object>& value, JsonSerializer&) override
    {
        const Spot& s = Unbox<Spot>(value);
        writer.WriteStartArray();
        // The cast widens the float, so the number goes out as a double with a double's digits:
        // 1e-45f is written as the double nearest 1.4013e-45.
        writer.WriteValue(static_cast<double>(s.x));
        writer.WriteValue(s.y);
        writer.WriteEndArray();
    }
};

class WrappedText final : public jsonser::JsonConverter
{
    MRT_CLASS(WrappedText, jsonser::JsonConverter)
    bool CanConvert(ClassInfo* t) override { return t == TypeOf<String>::Get(); }
    Ref<Object> ReadJson(jsonser::JsonReader&, ClassInfo*, const Ref<Object>&, JsonSerializer&) override { return nullptr; }
    void WriteJson(jsonser::JsonWriter& writer, const Ref<Object>& value, JsonSerializer& serializer) override
    {
        writer.WriteStartObject();
        writer.WritePropertyName("wrapped");
        // The value goes back to the same serializer as a bare String. The converter hangs on a
        // field and not in the serializer's list, so the inner text comes out plain and is not
        // wrapped a second time.
        serializer.Serialize(writer, value);
        writer.WriteEndObject();
    }
};

// Writes a double, an int or a text as a mark of its type, so that a
// list's converter of a plain type is seen to take over plain fields too.
class PlainMarks final : public jsonser::JsonConverter
{
    MRT_CLASS(PlainMarks, jsonser::JsonConverter)
    bool CanConvert(ClassInfo* t) override { return t == TypeOf<double>::Get() || t == TypeOf<int32_t>::Get() || t == TypeOf<String>::Get(); }
    Ref<Object> ReadJson(jsonser::JsonReader&, ClassInfo*, const Ref<Object>&, JsonSerializer&) override { return nullptr; }
    void WriteJson(jsonser::JsonWriter& writer, const Ref<Object>& value, JsonSerializer&) override
    {
        // The type is read from the boxed value, so value must not be null here. The last branch
        // below can stand for texts without a check because CanConvert admits just these three
        // types.
        ClassInfo* t = value->GetClass();
        writer.WriteValue(t == TypeOf<double>::Get() ? "a double" : t == TypeOf<int32_t>::Get() ? "an int" : "a text");
    }
};

// Two fields of the same type, one of them with a converter of its own, show that the attribute
// acts on its field and leaves the other String alone.
class Labelled final : public Object
{
    MRT_CLASS(Labelled, Object)
    Ref<String> plain = Str("plain");
    Ref<String> wrapped = Str("in \"quotes\"");
    static void Bind(ClassBuilder<Labelled>& c)
    {
        c.Field("plain", &Labelled::plain);
        c.Field("wrapped", &Labelled::wrapped).Attr<jsonser::JsonConverterAttribute>(TypeOf<WrappedText>::Get());
    }
};

void Register()
{
    // The initialiser of a function's static runs once, so calling Register again adds no class a
    // second time.
    static const bool s_Done = [] {
        jsonser::RegisterJsonSerializerClasses();
        Assembly& a = Registry::Get().AddAssembly("JsonTextTest.dll");
        a.Register<Shade>("JsonTextTest", "Shade").Value("Dark", Shade::Dark).Value("Light", Shade::Light);
        a.Register<Spot>("JsonTextTest", "Spot");
        a.Register<Sample>("JsonTextTest", "Sample");
        a.Register<ShadowBase>("JsonTextTest", "ShadowBase");
        a.Register<Shadow>("JsonTextTest", "Shadow");
        a.Register<SpotConverter>("JsonTextTest", "SpotConverter");
        a.Register<WrappedText>("JsonTextTest", "WrappedText");
        a.Register<PlainMarks>("JsonTextTest", "PlainMarks");
        a.Register<Labelled>("JsonTextTest", "Labelled");
        // One registration for each key and value pair used by Sample's dictionaries. A new
        // dictionary field of another pair needs its own line here.
        jsonser::RegisterDictionary<Ref<String>, int32_t>();
        jsonser::RegisterDictionary<int64_t, Ref<String>>();
        return true;
    }();
    (void)s_Done;
}

// The text of the tree, the reference the direct text must match.
std::string TreeText(const Ref<Object>& value, std::vector<Ref<jsonser::JsonConverter>> converters = {})
{
    return jsonser::WriteToken(JsonSerializer(std::move(converters)).ToToken(value));
}

// The direct text. A new serializer for each call means that no converter or setting carries over
// from one comparison to the next.
std::string Text(const Ref<Object>& value, std::vector<Ref<jsonser::JsonConverter>> converters = {})
{
    return JsonSerializer(std::move(converters)).Serialize(value);
}

// Filled picks entries 2 and 3 by index, so new texts belong at the end. The nul in the fifth text
// is added as a separate char16_t: a literal turned into a u16string ends at its first nul, and
// "end" would be lost.
const std::u16string kAwkwardTexts[] = {
    u"",
    u"plain",
    u"quote \" backslash \\ slash /",
    u"\b\f\n\r\t",
    std::u16string(u"\x01\x1f\x7f nul:") + char16_t(0) + u"end",
    u"\u00e9t\u00e9 \u4e2d\u6587 \U0001F600 \U00010000 \U0010FFFF \uFFFF",
    u"lone high \xD800 and low \xDC00, reversed \xDC00\xD800",
    u"line \u2028 separator",
};

// Fills every field but child, which stays null for the caller to set. The variant turns several
// cycles of different length at once, so neighbouring variants mix the cases differently. Variant
// 5, for example, takes text 5, a quote as letter, 0.1f, -0.0, flag false, Shade::Dark, maybe -7
// and, as 5 % 4 is 1, a JsonValue.
Ref<Sample> Filled(int variant)
{
    Ref<Sample> s = New<Sample>();
    // The remainder lets callers go past the table: the child and grandchild of variant 7 are
    // variants 8 and 9, which take texts 0 and 1.
    s->text = String::New(kAwkwardTexts[variant % std::size(kAwkwardTexts)]);
    // Odd variants need an escape. Even ones hold half of a surrogate pair, which has no UTF-8
    // form of its own.
    s->letter = variant % 2 ? u'"' : u'\xD801';
    s->i1 = std::numeric_limits<int8_t>::min();
    s->u1 = std::numeric_limits<uint8_t>::max();
    s->i2 = std::numeric_limits<int16_t>::min();
    s->u2 = std::numeric_limits<uint16_t>::max();
    s->i4 = std::numeric_limits<int32_t>::min();
    s->u4 = std::numeric_limits<uint32_t>::max();
    s->i8 = std::numeric_limits<int64_t>::min();
    s->u8 = std::numeric_limits<uint64_t>::max();
    // Multiples of three take an infinity and a NaN, for which JSON has no number. The others take
    // 0.1f, which is not the same value as the double 0.1, and a negative zero, whose sign shows
    // in the text but not in a comparison of numbers.
    s->single = variant % 3 ? 0.1f : -std::numeric_limits<float>::infinity();
    s->number = variant % 3 ? -0.0 : std::numeric_limits<double>::quiet_NaN();
    s->flag = variant % 2 == 0;
    s->shade = variant % 2 ? Shade::Dark : Shade::Light;
    // 1e-45f rounds to the smallest positive float.
    s->spot = {1e-45f, 1e21};
    // Even variants leave maybe without a value.
    if (variant % 2)
        s->maybe = -7;
    s->counts = Array<int32_t>::From({0, -1, 2147483647});
    s->names = List<Ref<String>>::From({Str("a"), nullptr, String::New(kAwkwardTexts[3])});
    s->byName = New<Dictionary<Ref<String>, int32_t>>();
    s->byName->Set(Str("zeta"), 1);
    s->byName->Set(String::New(kAwkwardTexts[2]), 2);
    s->byNumber = New<Dictionary<int64_t, Ref<String>>>();
    s->byNumber->Set(-5, Str("minus five"));
    s->byNumber->Set(std::numeric_limits<int64_t>::max(), nullptr);
    switch (variant % 4)
    {
    case 0: s->anything = BoxValue<double>(2.5); break;
    // A tree that is already parsed sits inside an ordinary object here, so the direct writer has
    // to switch to writing tokens midway. It holds an escape, a nested null and an empty object.
    case 1: s->anything = mrt::New<jsonser::JsonValue>(jsonser::JsonTree{jsonser::ParseToken(R"({"k":[1,"\u0001",{"z":null}],"e":{}})")}); break;
    case 2: s->anything = BoxValue(Spot{3, 4}); break;
    default: s->anything = Str("boxed text"); break;
    }
    return s;
}

} // namespace JsonTextTest

using namespace JsonTextTest;

struct JsonTextTests : ::testing::Test
{
    // GoogleTest runs this once before the first test of the suite, so each test can create the
    // registered classes at once.
    static void SetUpTestSuite() { Register(); }
};

TEST_F(JsonTextTests, TheTextWrittenFromTheFieldsIsTheTreesTextByteForByte)
{
    for (int variant = 0; variant < 8; ++variant)
    {
        Ref<Sample> s = Filled(variant);
        // Three levels with following variants, so an object differs from the one nested in it and
        // a mix-up between levels would change the text.
        s->child = Filled(variant + 1);
        s->child->child = Filled(variant + 2);
        EXPECT_EQ(Text(s), TreeText(s)) << "variant " << variant;
        EXPECT_EQ(Text(s, {New<SpotConverter>()}), TreeText(s, {New<SpotConverter>()})) << "variant " << variant;
        // The list's converters of texts and numbers take over plain fields as well.
        EXPECT_EQ(Text(s, {New<PlainMarks>()}), TreeText(s, {New<PlainMarks>()})) << "variant " << variant;
    }
    {
        // Comparing the two ways would also pass if both ignored the converter, so these lines
        // look for the marks themselves.
        Ref<Sample> s = Filled(1);
        const std::string text = Text(s, {New<PlainMarks>()});
        // rfind with position 0 can match only at the very start, which makes this a test of the
        // prefix.
        EXPECT_EQ(text.rfind(R"({"text":"a text",)", 0), 0u) << text;
        EXPECT_NE(text.find(R"("number":"a double")"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("i4":"an int")"), std::string::npos) << text;
        // Both checks are needed: "i8" is present, and it is not marked, because the converter
        // does not accept int64_t.
        EXPECT_NE(text.find(R"("i8":)"), std::string::npos) << text;
        EXPECT_EQ(text.find(R"("i8":"an int")"), std::string::npos) << text;
    }
    for (const std::u16string& t : kAwkwardTexts)
        EXPECT_EQ(Text(String::New(t)), TreeText(String::New(t)));
}

TEST_F(JsonTextTests, AKeptTextIsWrittenInItsObjectsPlaceAndTheOthersOfItsClassAreNoted)
{
    Ref<Sample> s = Filled(0);
    s->child = Filled(1);
    s->child->child = Filled(2);
    // Variant 3 puts a plain text in its own "anything" and has no child, so the whole graph holds
    // exactly four Samples.
    s->anything = Filled(3);
    const std::string whole = Text(s);

    // Nothing kept: each object of the class has its own text's place noted
    // as its writing ends (inner objects first), and the text is the one
    // written without.
    jsonser::KeptTexts kept;
    kept.type = TypeOf<Sample>::Get();
    JsonSerializer noting;
    noting.Kept = &kept;
    std::string out;
    noting.Serialize(s, out);
    EXPECT_EQ(out, whole);
    // An object is noted when its text ends. "anything" is bound before "child", so it ends first;
    // then the grandchild, the child around it, and last the root.
    const std::vector<const Object*> order = {s->anything.Get(), s->child->child.Get(), s->child.Get(), s.Get()};
    ASSERT_EQ(kept.written.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(kept.written[i].object, order[i]) << i;
        // Offset and length must cut out exactly what the object gives when it is written alone as
        // a root. The cast is there because the notes hold const pointers and a Ref<Object> takes
        // a plain one.
        EXPECT_EQ(out.substr(kept.written[i].offset, kept.written[i].length), Text(Ref<Object>(const_cast<Object*>(order[i])))) << i;
    }

    // A kept text stands in its object's place as it is; what is inside the
    // object is not walked (nothing of it noted); the rest is written as ever.
    const std::string childText = Text(s->child);
    // Deliberately unlike the child's real text, so its use can be seen in the result.
    const std::string stand = R"({"kept":"the child's text"})";
    jsonser::KeptTexts lent;
    lent.type = TypeOf<Sample>::Get();
    lent.texts.push_back({s->child.Get(), stand});
    JsonSerializer keeping;
    keeping.Kept = &lent;
    // out still holds the text of the earlier write. Serialize replaces it rather than adding to
    // it, as the comparison below requires.
    keeping.Serialize(s, out);
    std::string expected = whole;
    // The child's text occurs once in the whole, so replacing the first match is enough.
    expected.replace(expected.find(childText), childText.size(), stand);
    EXPECT_EQ(out, expected);
    // Four Samples less the child, whose text was lent, and the grandchild, which was never
    // reached, leaves two.
    ASSERT_EQ(lent.written.size(), 2u);
    EXPECT_EQ(lent.written[0].object, s->anything.Get());
    EXPECT_EQ(lent.written[1].object, s.Get());

    // Kept texts are the text writer's alone: the tree is the object's.
    EXPECT_EQ(jsonser::WriteToken(keeping.ToToken(s)), whole);
    // Objects of another class are written as ever.
    lent.type = TypeOf<String>::Get();
    // The child's text is still in the list, so it is the class alone that keeps it from being
    // used. Kept is a pointer to lent, which is why the new type takes effect without being set
    // again, and why lent has to live as long as the serializer uses it.
    keeping.Serialize(s, out);
    EXPECT_EQ(out, whole);
}

TEST_F(JsonTextTests, RootsOfEveryKindAreWrittenAsTheTreeWritesThem)
{
    const Ref<Object> roots[] = {
        nullptr,
        BoxValue<int32_t>(-3),
        BoxValue<uint64_t>(std::numeric_limits<uint64_t>::max()),
        BoxValue<bool>(true),
        BoxValue<double>(std::numeric_limits<double>::infinity()),
        BoxValue(Shade::Dark),
        BoxValue(Spot{0.5f, -2}),
        Str("text"),
        List<Ref<String>>::From({Str("x"), nullptr}),
        Array<double>::From({0.1, 1e-7, 123456789012345678.0}),
        New<Dictionary<Ref<String>, int32_t>>(),
    };
    // The message checks for null before asking for the class, because the first root is null.
    for (const Ref<Object>& root : roots)
        EXPECT_EQ(Text(root), TreeText(root)) << (root ? root->GetClass()->FullName() : std::string("null"));
    // Written into a buffer a longer text was written into before, one after
    // another: each is its own text alone, and the buffer keeps its room.
    std::string buffer = "[\"text left from an earlier, longer write\"]";
    // Measured once, before the loop, so each write is held to the starting capacity: a Serialize
    // that swapped in a fresh, smaller string would fail.
    const size_t room = buffer.capacity();
    for (const Ref<Object>& root : roots)
    {
        jsonser::JsonSerializer().Serialize(root, buffer);
        EXPECT_EQ(buffer, TreeText(root)) << (root ? root->GetClass()->FullName() : std::string("null"));
        EXPECT_GE(buffer.capacity(), room);
    }
}

TEST_F(JsonTextTests, ARepeatedNameOrKeyKeepsItsFirstPlaceAndTakesTheLastValue)
{
    Ref<Shadow> shadow = New<Shadow>();
    EXPECT_EQ(TreeText(shadow), R"({"value":"mine","before":2})");
    EXPECT_EQ(Text(shadow), TreeText(shadow));

    // Two keys that differ only in a lone surrogate give the same UTF-8 key.
    auto keys = New<Dictionary<Ref<String>, int32_t>>();
    // The dictionary compares UTF-16 texts, so it holds three entries. In UTF-8 both lone
    // surrogates become U+FFFD, the bytes EF BF BD, and the third entry then puts its 3 in the
    // place of the first one's 1, ahead of "other".
    keys->Set(String::New(u"k\xD800"), 1);
    keys->Set(Str("other"), 2);
    keys->Set(String::New(u"k\xD801"), 3);
    EXPECT_EQ(TreeText(keys), "{\"k\xEF\xBF\xBD\":3,\"other\":2}");
    EXPECT_EQ(Text(keys), TreeText(keys));
}

TEST_F(JsonTextTests, AFieldsConverterWritesWhatItWritesInTheTree)
{
    Ref<Labelled> l = New<Labelled>();
    // The outer "wrapped" is the field's name and the inner one is the name the converter writes.
    EXPECT_EQ(Text(l), R"({"plain":"plain","wrapped":{"wrapped":"in \"quotes\""}})");
    EXPECT_EQ(Text(l), TreeText(l));
}

TEST_F(JsonTextTests, NumbersTakeTheWritersOwnDigits)
{
    // A fixed seed gives the same numbers in each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::vector<double> doubles = {0.0, -0.0, 1.0, 100.0, 1e15, 1e16, 1e17, 1e21, 1e-4, 1e-5, 1e-7, 5e-324, 2.2250738585072014e-308,
                                   std::numeric_limits<double>::max(), 0.1, 1.0 / 3, 9007199254740993.0};
    std::vector<float> floats = {0.1f, 1e-45f, 16777217.0f, std::numeric_limits<float>::max(), 3.0f, -2.5e-12f};
    for (int i = 0; i < 2000; ++i)
    {
        // Random bits rather than random values reach all exponents, with subnormals, infinities
        // and NaNs among them. memcpy carries the bits over without breaking the aliasing rules.
        const uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        doubles.push_back(d);
        // Bits 17 to 48 of the same draw; the cast drops what lies above.
        const auto fbits = static_cast<uint32_t>(bits >> 17);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        floats.push_back(f);
    }
    // Whole numbers, most of a save's: every small one, the powers of two
    // and of ten and their neighbours, and some of every size to 10^16.
    for (int i = -3000; i <= 3000; ++i)
        doubles.push_back(i);
    // The first turn gives 0 and, through -d, negative zero. The last power is 2^56. From 2^53 on
    // a double cannot hold every whole number, so p + 1 may round back to p, which merely repeats
    // a value.
    for (double p = 1; p < 1e17; p *= 2)
        for (double d : {p - 1, p, p + 1})
            doubles.insert(doubles.end(), {d, -d});
    // Runs from 1 to 10^16, where the count of digits changes between p - 1 and p.
    for (double p = 1; p < 1e17; p *= 10)
        for (double d : {p - 1, p, p + 1})
            doubles.insert(doubles.end(), {d, -d});
    for (int i = 0; i < 20000; ++i)
    {
        // The size is drawn first, as 10^0 to 10^16, so short numbers come up as often as long
        // ones. An even draw below 10^16 would hardly ever give fewer than 14 digits.
        const double scale = std::pow(10.0, static_cast<double>(random() % 17));
        // A fraction from 0 to just under 1 is scaled and cut to a whole number: 0.5 at scale 1000
        // gives 500, and scale 1 gives 0.
        const double d = std::floor(static_cast<double>(random() % 1000000007) / 1000000007.0 * scale);
        doubles.insert(doubles.end(), {d, -d});
    }
    // Texts are compared, not numbers, so NaN can be checked and 0 differs from -0 if the writer
    // tells them apart.
    for (double d : doubles)
        EXPECT_EQ(Text(BoxValue(d)), TreeText(BoxValue(d))) << d;
    for (float f : floats)
        EXPECT_EQ(Text(BoxValue(f)), TreeText(BoxValue(f))) << f;
}

TEST(JsonTokensText, AppendedTextsAreWriteTokensTexts)
{
    // The undecodable ones are, in turn, a lead byte without its continuation, an encoded
    // surrogate, a value above U+10FFFF, an overlong slash and a sequence cut off at the end.
    const std::string texts[] = {"", "plain", "\"\\/\b\f\n\r\t\x01\x1f\x7f", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
                                 // Not UTF-8: the writer replaces what does not decode.
                                 "\xC3\x28", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "cut \xE4\xB8"};
    for (const std::string& t : texts)
    {
        // The leading "x" shows that the function adds to the string and leaves what was there.
        std::string out = "x";
        jsonser::AppendStringText(out, t);
        EXPECT_EQ(out, "x" + jsonser::WriteToken(JsonToken(t))) << t;
    }
    // A text of UTF-16 units: each unit that is not plain ASCII at each
    // place of plain runs of every length around it, a block of eight units
    // and more.
    const std::u16string odd[] = {u"\"", u"\\", u"\x01", u"\x1f", u"\x7f", u"\x80", u"\u00e9", u"\u4e2d", u"\xD800", u"\xDC00",
                                  u"\uFFFF", u"\U0001F600", u"\U0001F600\xD800"};
    // Each unit is tried at each place in runs of 0 to 20 letters. That is 1 + 2 + ... + 21 = 231
    // texts for a unit, and covers positions before, inside and after blocks of eight.
    for (const std::u16string& unit : odd)
        for (size_t length = 0; length <= 20; ++length)
            for (size_t at = 0; at <= length; ++at)
            {
                std::u16string text;
                // Neighbouring letters differ, so a unit that is lost, doubled or moved changes
                // the text.
                for (size_t k = 0; k < length; ++k)
                    text += static_cast<char16_t>(u'a' + k % 26);
                text.insert(at, unit);
                std::string out = "x";
                // The view selects the form that takes UTF-16 directly. The expected text goes the
                // longer way, converted to UTF-8 first and then written as a token.
                jsonser::AppendStringText(out, std::u16string_view(text));
                EXPECT_EQ(out, "x" + jsonser::WriteToken(JsonToken(mrt::Utf16ToUtf8(text)))) << length << " " << at;
            }
    const JsonToken tokens[] = {JsonToken(), JsonToken(true), JsonToken(int64_t(-12)), JsonToken(uint64_t(12)), JsonToken(1.5),
                                jsonser::ParseToken(R"({"a":[1,2.5,"\u00e9"],"b":{}})")};
    for (const JsonToken& t : tokens)
    {
        std::string out;
        jsonser::AppendTokenText(out, t);
        EXPECT_EQ(out, jsonser::WriteToken(t));
    }
    const double numbers[] = {0.0, -0.0, 1.0, -2.5, 0.1, 1e21, 5e-324, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double d : numbers)
    {
        std::string out = "x";
        jsonser::AppendDoubleText(out, d);
        EXPECT_EQ(out, "x" + jsonser::WriteToken(jsonser::DoubleToken(d))) << d;
        out = "x";
        // Narrowing changes some inputs: 5e-324 becomes 0 as a float, and 0.1 becomes the float
        // nearest to it. Both sides get the same float.
        jsonser::AppendFloatText(out, static_cast<float>(d));
        EXPECT_EQ(out, "x" + jsonser::WriteToken(jsonser::FloatToken(static_cast<float>(d)))) << d;
    }
}

} // namespace JsonTextTestsFile
