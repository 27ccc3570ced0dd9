/*
 * Exercises JsonUtility from three sides: direct calls on a managed probe object, internal calls
 * resolved by their managed names, and native engine objects written and read through their own
 * transfer. The fixture registers the probe class, the bindings and the managed handlers once for
 * its suite. Managed reads report failure through an exception slot, native ones through a bool
 * and an error string, and the tests check that both carry the same root type message.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "testing/TestClasses.h"

namespace
{
    class JsonProbe : public mrt::Object
    {
        MRT_CLASS(JsonProbe, mrt::Object)
    public:
        int32_t x = 0;
        // The bound name is the JSON key, so the expected texts contain "x". Keys with no bound
        // field, such as "other" below, are skipped on reading.
        static void Bind(mrt::ClassBuilder<JsonProbe>& c) { c.Field("x", &JsonProbe::x); }
    };

    class JsonUtilityTests : public ::testing::Test
    {
    protected:
        // Runs once, before the first test of this suite. JsonUtilityNativeTests is a separate
        // suite and does not get this setup.
        static void SetUpTestSuite()
        {
            TestClasses::Register("JsonUtilityTests.dll", [](mrt::Assembly& a) { a.Register<JsonProbe>("Game", "JsonProbe"); });
            RegisterJsonUtilityBindings();
            RegisterJsonManagedHandlers();
        }

        static std::string MessageOf(const ScriptingExceptionPtr& e)
        {
            // An empty pointer gives a placeholder, so a missing exception shows up as a readable
            // mismatch instead of a null access.
            return e ? mrt::ToUtf8(e->GetMessage()) : std::string("<none>");
        }
    };
}

TEST_F(JsonUtilityTests, ManagedObjectsGiveExactCompactAndPrettyTexts)
{
    mrt::Ref<JsonProbe> probe = mrt::New<JsonProbe>();
    probe->x = 5;
    EXPECT_STREQ(JsonUtility::ToJsonString(probe.Get(), 0).c_str(), "{\"x\":5}");
    // Pretty output indents by four spaces and puts a space after the colon; compact output has
    // neither.
    EXPECT_STREQ(JsonUtility::ToJsonString(probe.Get(), 1).c_str(), "{\n    \"x\": 5\n}");
    // Preset so that the check can tell a null object from one written as empty text: the output
    // must be neither cleared nor replaced.
    core::string untouched("kept");
    JsonUtility::ToJson(nullptr, untouched, 0, 0);
    EXPECT_STREQ(untouched.c_str(), "kept");
}

TEST_F(JsonUtilityTests, ReadsOverwriteOrCreateAndCarryTheJsonUtilityFlag)
{
    mrt::Ref<JsonProbe> probe = mrt::New<JsonProbe>();
    const core::string text("{\"x\":12,\"other\":1}");
    ScriptingExceptionPtr exception;
    // With a target object given, the type may be null, and the returned reference is that same
    // object, overwritten in place.
    ScriptingObjectPtr same = JsonUtility::FromJson(text, probe.Get(), nullptr, &exception);
    EXPECT_FALSE(exception);
    EXPECT_EQ(same.Get(), probe.Get());
    EXPECT_EQ(probe->x, 12);
    core::string copy(text.c_str(), text.size(), kMemTempAlloc), error;
    JsonReadVisitor* visitor = ParseJsonDocument(copy, error, 0);
    ASSERT_NE(visitor, nullptr);
    // The call above names no flag, so ParseJsonDocument itself must add this one. Masking first
    // allows other bits to be set as well.
    EXPECT_EQ(visitor->GetFlags() & kJsonUtilityTransfer, kJsonUtilityTransfer);
    // The visitor returned by ParseJsonDocument belongs to the caller and is released here.
    DestroyJsonReadVisitor(visitor);
    EXPECT_STREQ(text.c_str(), "{\"x\":12,\"other\":1}"); // parsed on a copy

    ScriptingObjectPtr created = JsonUtility::FromJson(core::string("{\"x\":3}"), nullptr, mrt::TypeOf<JsonProbe>::Get(), &exception);
    // ASSERT stops the test before the cast below would dereference a null result.
    ASSERT_TRUE(created);
    EXPECT_EQ(static_cast<JsonProbe*>(created.Get())->x, 3);
}

TEST_F(JsonUtilityTests, BadTextRaisesTheParserMessageAndTouchesNothing)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The first six texts fail in the parser and carry its message behind a prefix. The last four
    // are valid JSON whose root is not an object, so their message has no prefix.
    const Case cases[] = {
        {"", "JSON parse error: The document is empty."},
        {"   ", "JSON parse error: The document is empty."},
        {"{}{}", "JSON parse error: The document root must not follow by other values."},
        {"{\"x\":}", "JSON parse error: Invalid value."},
        {"{\"x\":1", "JSON parse error: Missing a comma or '}' after an object member."},
        {"{\"x\":\"\\u12G4\"}", "JSON parse error: Incorrect hex digit after \\u escape in string."},
        {"[1]", "JSON must represent an object type."},
        {"\"text\"", "JSON must represent an object type."},
        {"7", "JSON must represent an object type."},
        {"null", "JSON must represent an object type."},
    };
    mrt::Ref<JsonProbe> probe = mrt::New<JsonProbe>();
    probe->x = 44;
    for (const Case& c : cases)
    {
        ScriptingExceptionPtr exception;
        ScriptingObjectPtr result = JsonUtility::FromJson(core::string(c.text), probe.Get(), nullptr, &exception);
        EXPECT_FALSE(result) << c.text;
        ASSERT_TRUE(exception) << c.text;
        EXPECT_TRUE(mrt::TypeOf<mrt::ArgumentException>::Get()->IsInstance(exception.Get()));
        EXPECT_EQ(MessageOf(exception), c.message) << c.text;
        // Cleared so that the next message check cannot pass on the exception left by the first
        // call.
        exception = nullptr;
        // The creating path must fail the same way, with no object returned.
        EXPECT_FALSE(JsonUtility::FromJson(core::string(c.text), nullptr, mrt::TypeOf<JsonProbe>::Get(), &exception));
        EXPECT_EQ(MessageOf(exception), c.message) << c.text;
    }
    // Holds after every row, including {"x":1 where a value for x comes before the error, so
    // nothing is written until the whole text has parsed.
    EXPECT_EQ(probe->x, 44);
}

namespace
{
    // Takes no arguments so that its address can be handed to mrt::Invoke, which places the raised
    // exception in the caller's slot.
    void CallToJsonWithNull()
    {
        typedef ScriptingStringPtr (*ToJsonInternal)(mrt::Object*, bool);
        // Resolved here by name alone, while the test below uses the name with its parameter list;
        // both forms must work.
        mrt::ResolveInternalCall<ToJsonInternal>("VezozEngine.JsonUtility::ToJsonInternal")(nullptr, false);
    }
}

TEST_F(JsonUtilityTests, InternalCallsAreRegisteredUnderTheirManagedNames)
{
    // These types must match the registered functions, since the lookup goes by a text name and
    // the compiler cannot compare the signatures.
    typedef ScriptingStringPtr (*ToJsonInternal)(mrt::Object*, bool);
    typedef ScriptingObjectPtr (*FromJsonInternal)(mrt::String*, mrt::Object*, mrt::Object*);
    mrt::Ref<JsonProbe> probe = mrt::New<JsonProbe>();
    probe->x = 9;
    ToJsonInternal toJson = mrt::ResolveInternalCall<ToJsonInternal>(
        "VezozEngine.JsonUtility::ToJsonInternal(System.Object,System.Boolean)");
    EXPECT_EQ(mrt::ToUtf8(toJson(probe.Get(), false)), "{\"x\":9}");
    ScriptingExceptionPtr exception;
    mrt::Invoke(&CallToJsonWithNull, &exception);
    ASSERT_TRUE(exception);
    EXPECT_TRUE(mrt::TypeOf<mrt::ArgumentNullException>::Get()->IsInstance(exception.Get()));

    FromJsonInternal fromJson = mrt::ResolveInternalCall<FromJsonInternal>(
        "VezozEngine.JsonUtility::FromJsonInternal(System.String,System.Object,System.Type)");
    ScriptingObjectPtr same = fromJson(mrt::Str("{\"x\":1}").Get(), probe.Get(), nullptr);
    EXPECT_EQ(same.Get(), probe.Get());
    EXPECT_EQ(probe->x, 1);
}

TEST(JsonUtilityNativeTests, EngineObjectsRoundTripThroughTheirTransfer)
{
    TestObject* source = CreateObjectOfType<TestObject>();
    TestObject* target = CreateObjectOfType<TestObject>();
    source->value = 7;
    // The source refers to the target, so reading the source's text into the target leaves the
    // target referring to itself.
    source->reference = PPtr<TestObject>(target);
    core::string text;
    JsonUtility::ToJsonNative(*source, text, 0);
    // The instance ID is only known at run time, so the expected text is built from it.
    const std::string expected = "{\"m_Value\":7,\"m_Reference\":{\"m_FileID\":" + std::to_string(target->GetInstanceID()) +
                                 ",\"m_PathID\":0}}";
    EXPECT_EQ(std::string(text.c_str()), expected);

    core::string error;
    EXPECT_TRUE(JsonUtility::FromJsonNative(text, *target, error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(target->value, 7);
    EXPECT_EQ(target->reference.GetInstanceID(), target->GetInstanceID());

    // The form of references inside native values.
    JsonWriteVisitor writer(0);
    // This form holds a single instanceID key instead of the m_FileID and m_PathID pair above.
    writer.TransferInstanceIDReference(source->reference, "m_Font");
    core::string referenceText;
    writer.OutputToString(referenceText, 0);
    EXPECT_EQ(std::string(referenceText.c_str()), "{\"m_Font\":{\"instanceID\":" + std::to_string(target->GetInstanceID()) + "}}");
    // All three start at 5, so a final 0 proves that the reference was reset and not merely
    // skipped.
    PPtr<TestObject> read(5), missing(5), elsewhere(5);
    const std::string referenceJson = "{\"a\":{\"instanceID\":" + std::to_string(target->GetInstanceID()) +
                                      "},\"b\":{},\"c\":{\"instanceID\":99999}}";
    JsonReadVisitor reader(referenceJson.c_str(), kJsonUtilityTransfer, kMemDefault, false);
    reader.TransferInstanceIDReference(read, "a");
    reader.TransferInstanceIDReference(missing, "b");
    reader.TransferInstanceIDReference(elsewhere, "c");
    EXPECT_EQ(read.GetInstanceID(), target->GetInstanceID());
    // An object without the key clears the reference, and so does the ID 99999 on the next line.
    EXPECT_EQ(missing.GetInstanceID(), 0);
    EXPECT_EQ(elsewhere.GetInstanceID(), 0);

    EXPECT_FALSE(JsonUtility::FromJsonNative(core::string("[]"), *target, error));
    EXPECT_STREQ(error.c_str(), "JSON must represent an object type.");
    // The test created both objects, so it destroys them itself.
    DestroySingleObject(source);
    DestroySingleObject(target);
}
