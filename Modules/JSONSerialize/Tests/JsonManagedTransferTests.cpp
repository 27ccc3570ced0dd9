// JsonUtility over registered managed classes: every field kind through the
// JSON handler tables, with the exact texts, round trips and bad input.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// This file's own names: its test program compiles as one unit.
namespace JsonManagedTransferTestsFile
{

using namespace MFTest;

namespace
{
    // Gives each test a live texture and a live material, so that a texture field can be offered a
    // reference of the right class and one of the wrong class.
    class JsonManagedTransferTest : public ManagedFieldTest
    {
    protected:
        void SetUp() override
        {
            // The JSON tables are made when the MonoManager has loaded its assemblies.
            JsonSerializeModuleInitialize();
            // Comes after the module is initialised, since the initialisation is what subscribes
            // to the assemblies-loaded event. Initialising again is harmless when the module is
            // already up.
            ManagedFieldTest::SetUp();
            texture = MakeObject<MFTexture>();
            material = MakeObject<MFMaterial>();
        }
        // Takes a raw pointer and holds no reference itself. Passing
        // mrt::New<CallbackOnly>().Get() works because the temporary reference lives until the end
        // of the full expression.
        std::string ToJson(mrt::Object* o, int pretty = 0) { return JsonUtility::ToJsonString(o, pretty).c_str(); }
        // Overwrites o from the text; the error text, empty on success.
        std::string Read(mrt::Object* o, const std::string& text, int flags = 0)
        {
            core::string error;
            JsonUtility::FromJsonOverwrite(core::string(text.c_str()), o, error, flags);
            return error.c_str();
        }
        // The expected text of a reference to a live object: its instance id as m_FileID, and a
        // path id of 0.
        std::string Ref(Object* o) { return "{\"m_FileID\":" + std::to_string(o->GetInstanceID()) + ",\"m_PathID\":0}"; }

        MFTexture* texture = nullptr;
        MFMaterial* material = nullptr;
    };

    // Borrows the expected gradient text from the native writer, so the test asks that managed and
    // native gradients give the same text. Taking the value by copy lets callers pass a temporary.
    std::string NativeJson(::Gradient gradient)
    {
        core::string text;
        JsonUtility::ToJsonNative(gradient, text, 0);
        return text.c_str();
    }
}

// The expected text is built member by member and compared as a whole, so a field in the wrong
// place, one too many or one too few fails as well as a wrong value.
TEST_F(JsonManagedTransferTest, EveryFieldKindWritesItsExactText)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->baseValue = 3;
    e->flag = true;
    e->number = -7;
    // 2^40 = 1099511627776 needs more than 32 bits, so a cut to int would show.
    e->wide = 1ll << 40;
    e->octet = 200;
    e->letter = u'A';
    e->precise = 0.1;
    e->ratio = 1.5f;
    e->mode = Mode::On;
    e->position = {1, 2, 3};
    e->tint = {0.5f, 0, 0, 1};
    // The sixteen values run column by column: m[4] is row 0, column 1, so e01 is 4.0 and e10 is
    // 1.0. Swapped rows and columns would show in the text.
    for (int i = 0; i < 16; ++i)
        e->matrix.m[i] = (float)i;
    e->packed = {1, 2, 3, 4};
    e->layers = {5};
    e->property = {9};
    e->cell = {4, -5};
    e->ratios = mrt::List<float>::From({0.5f, 1, 2});
    e->bytes = mrt::Array<uint8_t>::From({1, 2});
    // Element 1 stays null and is written as "", the same as an empty string.
    e->words = mrt::Array<mrt::Ref<mrt::String>>::New(2);
    (*e->words)[0] = mrt::String::FromUtf8("a");
    e->stats = {2, 0.25f};
    e->statsArray = mrt::Array<Stats>::From({Stats{1, 0.5f}});
    e->buffers.ints[0] = 1;
    e->buffers.ints[3] = 4;
    e->items = mrt::New<mrt::List<mrt::Ref<Item>>>();
    // This item's count of 5 also tells the two callback entries apart later: "before:0" comes
    // from the item field, written first, and "before:5" from this list element.
    e->items->Add(mrt::New<Item>());
    (*e->items)[0]->count = 5;
    (*e->items)[0]->icon = mrt::As<MFTest::Texture>(ScriptingWrapperForObject(texture));
    e->texture = mrt::As<MFTest::Texture>(ScriptingWrapperForObject(texture));
    e->padding = mrt::New<MFTest::RectOffset>();
    *e->padding->m_Ptr = ::RectOffset(1, 2, 3, 4);
    e->secret = 8;
    // hidden has no entry in the expected list while secret does, so writing out this 6 would
    // break the comparison.
    e->hidden = 6;

    // Has to exist before the first write, because that write logs the message about the 64-bit
    // enum field.
    LogCapture log;
    struct Member
    {
        const char* name;
        std::string text;
    };
    const std::string noReference = "{\"m_FileID\":0,\"m_PathID\":0}";
    // The order here is the order in which fields are written; a field added to Everything needs
    // its entry at the matching place.
    const std::vector<Member> members = {
        {"baseValue", "3"},  // base class fields first
        {"flag", "true"},
        {"number", "-7"},
        {"wide", "1099511627776"},  // plain, never hex
        {"octet", "200"},
        {"letter", "65"},
        {"precise", "0.1"},
        {"ratio", "1.5"},
        {"mode", "7"},  // "huge" has a 64-bit enum: no member
        {"title", "\"\""},
        {"position", "{\"x\":1.0,\"y\":2.0,\"z\":3.0}"},
        {"tint", "{\"r\":0.5,\"g\":0.0,\"b\":0.0,\"a\":1.0}"},
        {"matrix", "{\"e00\":0.0,\"e01\":4.0,\"e02\":8.0,\"e03\":12.0,\"e10\":1.0,\"e11\":5.0,\"e12\":9.0,\"e13\":13.0,"
                   "\"e20\":2.0,\"e21\":6.0,\"e22\":10.0,\"e23\":14.0,\"e30\":3.0,\"e31\":7.0,\"e32\":11.0,\"e33\":15.0}"},
        {"packed", "{\"r\":1,\"g\":2,\"b\":3,\"a\":4}"},
        {"layers", "{\"serializedVersion\":\"2\",\"m_Bits\":5}"},
        {"property", "{\"id\":9}"},
        {"cell", "{\"x\":4,\"y\":-5}"},
        {"numbers", "[]"},
        {"ratios", "[0.5,1.0,2.0]"},
        {"bytes", "[1,2]"},
        {"words", "[\"a\",\"\"]"},
        {"stats", "{\"level\":2,\"speed\":0.25}"},
        {"statsArray", "[{\"level\":1,\"speed\":0.5}]"},
        {"buffers", "{\"ints\":[1,0,0,4],\"shorts\":[0,0,0,0]}"},
        {"item", "{\"count\":0,\"label\":\"\",\"icon\":" + noReference + "}"},
        {"items", "[{\"count\":5,\"label\":\"\",\"icon\":" + Ref(texture) + "}]"},
        {"texture", Ref(texture)},
        {"textures", "[]"},
        {"curve", "{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4}"},
        {"gradient", NativeJson(::Gradient())},
        {"padding", "{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4}"},
        {"paddings", "[]"},
        {"secret", "8"},
        {"self", noReference},  // an engine object may refer to its own class
    };
    std::string expected = "{";
    // The text starts as "{", length 1, so a size above 1 means a member is already there and a
    // comma has to come first.
    for (const Member& m : members)
        expected += (expected.size() > 1 ? ",\"" : "\"") + std::string(m.name) + "\":" + m.text;
    expected += "}";
    EXPECT_EQ(ToJson(e.Get()), expected);
    EXPECT_EQ(log.Count("Unsupported enum type"), 1);

    // Null class fields now hold their new instances; null arrays, strings
    // and composites stay null.
    ASSERT_TRUE(e->item);
    EXPECT_FALSE(e->numbers);
    EXPECT_FALSE(e->title);
    EXPECT_FALSE(e->curve);
    // Writing runs OnBeforeSerialize before the fields; 0x80 turns it off.
    EXPECT_EQ(Item::s_Calls, (std::vector<std::string>{"before:0", "before:5"}));
    // s_Calls is static and still holds the entries of the first write, so it must be emptied
    // before the silent write can be judged.
    Item::s_Calls.clear();
    core::string quiet;
    JsonUtility::ToJson(e.Get(), quiet, 0, kDontRunSerializationCallbacks);
    EXPECT_TRUE(Item::s_Calls.empty());

    mrt::Ref<Plain> plain = mrt::New<Plain>();
    plain->value = 5;
    // "next" is of its own class: left out.
    EXPECT_EQ(ToJson(plain.Get()), "{\"value\":5,\"name\":\"\"}");
    // Pretty output indents by four spaces per level and puts a space after the colon; an empty
    // array stays "[]" on one line, as the Linked text below shows.
    EXPECT_EQ(ToJson(plain.Get(), 1), "{\n    \"value\": 5,\n    \"name\": \"\"\n}");
    mrt::Ref<Linked> linked = mrt::New<Linked>();
    EXPECT_EQ(ToJson(linked.Get(), 1), "{\n    \"count\": 0,\n    \"plain\": {\n        \"value\": 0,\n        \"name\": \"\"\n    },\n"
                                       "    \"item\": {\n        \"count\": 0,\n        \"label\": \"\",\n        \"icon\": {\n"
                                       "            \"m_FileID\": 0,\n            \"m_PathID\": 0\n        }\n    },\n"
                                       "    \"texture\": {\n        \"m_FileID\": 0,\n        \"m_PathID\": 0\n    },\n"
                                       "    \"textures\": [],\n    \"items\": []\n}");
    EXPECT_EQ(ToJson(mrt::New<CallbackOnly>().Get()), "{}");
    // Two classes that hold each other would nest forever, since null class fields are filled with
    // new instances, so the write has to stop at some depth. The check covers the first five
    // levels, 5 characters each, and leaves the depth itself open.
    EXPECT_EQ(ToJson(mrt::New<CycleB>().Get()).substr(0, 25), "{\"a\":{\"b\":{\"a\":{\"b\":{\"a\":");
}

TEST_F(JsonManagedTransferTest, WhatIsWrittenReadsBackIntoANewObject)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->number = 12;
    e->letter = u'Z';
    e->title = mrt::String::FromUtf8("h\xc3\xa9llo");
    e->numbers = mrt::Array<int32_t>::From({10, 20, 30});
    e->statsArray = mrt::Array<Stats>::From({Stats{1, 0.5f}, Stats{2, 1.5f}});
    e->item = mrt::New<Item>();
    e->item->count = 6;
    e->textures = mrt::New<mrt::List<mrt::Ref<MFTest::Texture>>>();
    e->textures->Add(mrt::As<MFTest::Texture>(ScriptingWrapperForObject(texture)));
    // The null entry must come back as an entry, so the count after reading is 2 and not 1.
    e->textures->Add(nullptr);
    e->curve = mrt::New<MFTest::AnimationCurve>();
    e->curve->m_Ptr->AddKey(Keyframe(1, 3));
    e->gradient = mrt::New<MFTest::Gradient>();
    e->gradient->m_Ptr->m_NumColorKeys = 3;
    e->paddings = mrt::Array<mrt::Ref<MFTest::RectOffset>>::New(2);
    const std::string text = ToJson(e.Get());

    // Writing the text has just recorded "before" entries; clearing them leaves just what the read
    // adds.
    Item::s_Calls.clear();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr created = JsonUtility::FromJson(core::string(text.c_str()), nullptr, e->GetClass(), &exception);
    ASSERT_TRUE(created);
    EXPECT_FALSE(exception);
    mrt::Ref<Everything> back = mrt::As<Everything>(created);
    EXPECT_EQ(back->number, 12);
    EXPECT_EQ(back->letter, u'Z');
    EXPECT_EQ(back->title->ToUtf8(), "h\xc3\xa9llo");
    EXPECT_EQ((*back->numbers)[2], 30);
    EXPECT_EQ((*back->statsArray)[1].speed, 1.5f);
    EXPECT_EQ(back->item->count, 6);
    ASSERT_EQ(back->textures->Count(), 2);
    // Compares the wrapper objects themselves: the id in the text leads back to the same managed
    // wrapper, not to a second one for the same texture.
    EXPECT_EQ((*back->textures)[0].Get(), (*e->textures)[0].Get());
    EXPECT_EQ(back->curve->m_Ptr->GetKey(0).value, 3);
    EXPECT_EQ(back->gradient->m_Ptr->m_NumColorKeys, 3);
    ASSERT_EQ(back->paddings->Length(), 2);
    EXPECT_TRUE((*back->paddings)[1]) << "a null element reads back as a default wrapper";
    // OnAfterDeserialize once the fields are read, never OnBeforeSerialize.
    EXPECT_EQ(Item::s_Calls, (std::vector<std::string>{"after:6"}));
    // Writing the copy again covers the fields not checked one by one above. It also holds for the
    // null paddings, because a null element is written like a default one.
    EXPECT_EQ(ToJson(back.Get()), text);
}

TEST_F(JsonManagedTransferTest, ReadingChangesOnlyWhatTheTextHolds)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->number = 1;
    e->title = mrt::String::FromUtf8("kept");
    e->numbers = mrt::Array<int32_t>::From({1, 2});
    e->buffers.ints[2] = 3;
    e->buffers.ints[3] = 4;
    e->curve = mrt::New<MFTest::AnimationCurve>();
    e->curve->m_Ptr->AddKey(Keyframe(0, 1));
    e->curve->m_Ptr->m_PreInfinity = 0;
    // These raw pointers serve identity checks: the array must be refilled in place when the
    // length matches, and the curve wrapper must stay the same object while its native curve is
    // replaced.
    mrt::ArrayBase* numbers = e->numbers.Get();
    mrt::Object* curve = e->curve.Get();
    const std::string tex = std::to_string(texture->GetInstanceID());

    EXPECT_EQ(Read(e.Get(), "{\"number\":12}"), "");
    EXPECT_EQ(e->number, 12);
    EXPECT_EQ(e->title->ToUtf8(), "kept");
    EXPECT_EQ(e->numbers.Get(), numbers);
    EXPECT_EQ(e->curve.Get(), curve);
    EXPECT_EQ(e->curve->m_Ptr->GetKeyCount(), 1);

    // Pairs a text with a check that runs after it is read. The checks capture by reference, so
    // they see the object as it is at that moment, not as it was when the list was built.
    struct Case
    {
        std::string text;
        std::function<bool()> holds;
    };
    // The cases share one object and run in order, each starting from what the last one left. The
    // in-place check on numbers comes before the null case, which swaps the array, and the flag
    // cases alternate so that each one changes the value.
    const std::vector<Case> cases = {
        {"{\"numbers\":[5,6]}", [&] { return e->numbers.Get() == numbers && (*e->numbers)[1] == 6; }},
        {"{\"numbers\":null}", [&] { return e->numbers && e->numbers->Length() == 0; }},
        {"{\"numbers\":{}}", [&] { return e->numbers && e->numbers->Length() == 0; }},
        {"{\"ratios\":[1,2,3]}", [&] { return e->ratios && e->ratios->Count() == 3 && (*e->ratios)[2] == 3; }},
        {"{\"letter\":65}", [&] { return e->letter == u'A'; }},
        {"{\"letter\":\"A\"}", [&] { return e->letter == 0; }},
        {"{\"flag\":\"TRUE\"}", [&] { return e->flag; }},
        {"{\"flag\":0}", [&] { return !e->flag; }},
        {"{\"flag\":1}", [&] { return e->flag; }},
        {"{\"octet\":-5}", [&] { return e->octet == 0; }},
        {"{\"title\":7}", [&] { return e->title->ToUtf8() == "7"; }},
        {"{\"title\":null}", [&] { return e->title && e->title->ToUtf8().empty(); }},
        {"{\"position\":{\"x\":4,\"z\":6}}", [&] { return e->position.x == 4 && e->position.y == 0 && e->position.z == 6; }},
        {"{\"buffers\":{\"ints\":[1,2,3,4,5,6]}}", [&] { return e->buffers.ints[0] == 1 && e->buffers.ints[3] == 4; }},
        {"{\"buffers\":{\"ints\":[7,8]}}", [&] { return e->buffers.ints[1] == 8 && e->buffers.ints[2] == 3; }},
        {"{\"statsArray\":[{\"level\":1},5]}",
         [&] { return e->statsArray->Length() == 2 && (*e->statsArray)[0].level == 1 && (*e->statsArray)[1].level == 0; }},
        {"{\"curve\":{\"m_Curve\":[]}}",
         [&] { return e->curve.Get() == curve && e->curve->m_Ptr->GetKeyCount() == 0 && e->curve->m_Ptr->m_PreInfinity == 2; }},
        {"{\"paddings\":[{\"m_Top\":3}]}", [&] { return e->paddings->Length() == 1 && (*e->paddings)[0]->m_Ptr->m_Top == 3; }},
        {"{\"item\":{\"count\":4,\"icon\":{\"m_FileID\":" + tex + "}}}",
         [&] { return e->item->count == 4 && e->item->icon && GetInstanceIDFromScriptingWrapper(e->item->icon.Get()) == texture->GetInstanceID(); }},
        {"{\"texture\":{\"m_FileID\":" + tex + ",\"m_PathID\":0}}", [&] { return (bool)e->texture; }},
        // A reference from text reaches only a loaded object of the field's class.
        {"{\"texture\":{\"m_FileID\":" + std::to_string(material->GetInstanceID()) + "}}", [&] { return !e->texture; }},
        {"{\"texture\":{\"m_FileID\":999999}}", [&] { return !e->texture; }},
        {"{\"textures\":[{\"m_FileID\":" + tex + "},{\"m_FileID\":999999},3]}",
         [&] { return e->textures->Count() == 3 && (*e->textures)[0] && !(*e->textures)[1] && !(*e->textures)[2]; }},
    };
    for (const Case& c : cases)
    {
        // A member of the wrong kind is not an error: the error text is empty for all these cases,
        // even for {} where an array belongs. The outcome shows in the field alone.
        EXPECT_EQ(Read(e.Get(), c.text), "") << c.text;
        EXPECT_TRUE(c.holds()) << c.text;
    }

    // Callbacks: once after the fields, none under 0x80.
    Item::s_Calls.clear();
    EXPECT_EQ(Read(e.Get(), "{\"item\":{\"count\":9}}"), "");
    EXPECT_EQ(Item::s_Calls, (std::vector<std::string>{"after:9"}));
    // The list keeps its single "after:9" entry from the read before, so a size of 1 means this
    // read called nothing.
    EXPECT_EQ(Read(e.Get(), "{\"item\":{\"count\":10}}", kDontRunSerializationCallbacks), "");
    EXPECT_EQ(Item::s_Calls.size(), 1u);

    // Bad text touches nothing.
    const std::string before = ToJson(e.Get());
    // The value for number comes before the missing brace, yet it is not stored: the text is
    // parsed to its end before any field is touched.
    EXPECT_EQ(Read(e.Get(), "{\"number\":5"), "JSON parse error: Missing a comma or '}' after an object member.");
    EXPECT_EQ(Read(e.Get(), "[{\"number\":5}]"), "JSON must represent an object type.");
    EXPECT_EQ(ToJson(e.Get()), before);
}

TEST_F(JsonManagedTransferTest, ScriptCachesHoldTheJsonListsAfterTheFiveOthers)
{
    mrt::Ref<Linked> linked = mrt::New<Linked>();
    linked->count = 4;
    // Pairs with ReleaseMonoScriptCache at the end of the test. The write and the read below go
    // through this same cache.
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(linked->GetClass(), nullptr, 0);
    JsonWriteVisitor writer(kJsonUtilityTransfer);
    JsonWriteManagedObject(writer, linked.Get(), linked->GetClass(), cache);
    core::string text;
    writer.OutputToString(text, 0);
    // Writing through an explicit cache has to match JsonUtility, which is handed nothing but the
    // object.
    EXPECT_EQ(std::string(text.c_str()), ToJson(linked.Get()));

    const ManagedFieldCommandCache* commands = static_cast<ManagedFieldCommandCache*>(cache->transferCommands.load());
    ASSERT_NE(commands, nullptr);
    // An ASSERT, because slots 5 and 6 are read next. Seven is the five other lists plus one for
    // JSON reading and one for JSON writing; another registered list kind would change the number.
    ASSERT_EQ(commands->usedSlots, 7);
    EXPECT_EQ(commands->slots[5].key, kManagedKeyJsonRead);
    EXPECT_EQ(commands->slots[6].key, kManagedKeyJsonWrite);

    JsonReadVisitor reader("{\"count\":9}", kJsonUtilityTransfer, kMemDefault, false);
    JsonReadManagedObject(reader, linked.Get(), linked->GetClass(), cache);
    EXPECT_EQ(linked->count, 9);
    // Comes last: commands points into data reached through the cache and must not be used after
    // this.
    ReleaseMonoScriptCache(cache);
}

}  // namespace JsonManagedTransferTestsFile
