/*
 * Checks the JSON calls with small managed classes registered in the game assembly: a component
 * script, a scriptable object, a plain serializable class and an abstract one. The tests cover
 * writing, creating, filling in place, and the order in which arguments are refused. Failures are
 * compared by exception type, message or parameter name, and targets are read again afterwards to
 * show that a refused or failed call changed nothing.
 */
#include <string>

#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

using VezozEngine::JsonUtility;

namespace
{
    // The component script case: it may be written and filled in place, but FromJson must refuse
    // to create it.
    class Volume final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Volume, VezozEngine::MonoBehaviour)
    public:
        int32_t level = 0;
        // The bound name is the key in the JSON, so "level" here has to match the texts used in
        // the tests.
        static void Bind(mrt::ClassBuilder<Volume>& c) { c.Field("level", &Volume::level); }
    };

    class Preferences final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(Preferences, VezozEngine::ScriptableObject)
    public:
        int32_t theme = 0;
        static void Bind(mrt::ClassBuilder<Preferences>& c) { c.Field("theme", &Preferences::theme); }
    };

    // A plain managed object outside the engine's class tree, marked serializable in Bind. It can
    // be created, written and filled.
    class Record final : public mrt::Object
    {
        MRT_CLASS(Record, mrt::Object)
    public:
        int32_t score = 0;
        static void Bind(mrt::ClassBuilder<Record>& c)
        {
            c.Serializable();
            c.Field("score", &Record::score);
        }
    };

    // The pure virtual method makes it abstract. The tests use only its type, to see FromJson
    // refuse it.
    class Shape : public mrt::Object
    {
        MRT_CLASS(Shape, mrt::Object)
    public:
        virtual int32_t Corners() const = 0;
    };

    // Does its work in the constructor, so that creating one static object registers the classes.
    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Volume>("Game", "Volume");
            game->Register<Preferences>("Game", "Preferences");
            game->Register<Record>("Game", "Record");
            game->Register<Shape>("Game", "Shape");
        }
    };

    template<class T>
    mrt::Ref<mrt::Type> TypeOf()
    {
        return mrt::TypeOf<T>::Get()->GetTypeObject();
    }

    // Catches only E, so a different exception leaves the function and fails the test. A call that
    // returns gives "<no exception>", which matches none of the expected messages.
    template<class E, class F>
    std::string MessageOf(F&& call)
    {
        try
        {
            call();
        }
        catch (const typename E::Throwable& e)
        {
            return mrt::ToUtf8(e.Get()->GetMessage());
        }
        return "<no exception>";
    }

    class Json : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static is built once, so the classes are registered at the first
            // test's setup and not again for later tests. It comes before the base setup.
            static Registration s_Registration;
            EngineFixture::SetUp();
        }
    };
}

TEST_F(Json, ToJsonOfNullIsTheEmptyTextAndOfScriptsAndPlainObjectsTheirFields)
{
    EXPECT_EQ(mrt::ToUtf8(JsonUtility::ToJson(nullptr)), "");
    EXPECT_EQ(mrt::ToUtf8(JsonUtility::ToJson(nullptr, true)), "");

    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Speaker");
    mrt::Ref<Volume> volume = go->AddComponent<Volume>();
    volume->level = 7;
    // Searches for the one field and does not compare the whole text, so other fields in a
    // script's JSON would not matter. The plain record below is compared exactly.
    EXPECT_NE(mrt::ToUtf8(JsonUtility::ToJson(volume)).find("\"level\":7"), std::string::npos);
    mrt::Ref<Preferences> preferences = VezozEngine::ScriptableObject::CreateInstance<Preferences>();
    ASSERT_TRUE(preferences);
    // CreateInstance knows nothing of the fixture, so the test adds the id to the fixture's list
    // itself.
    created.push_back(preferences->GetInstanceID());
    preferences->theme = 2;
    EXPECT_NE(mrt::ToUtf8(JsonUtility::ToJson(preferences)).find("\"theme\":2"), std::string::npos);
    JsonUtility::FromJsonOverwrite(mrt::Str("{\"theme\":4}"), preferences);
    EXPECT_EQ(preferences->theme, 4);

    mrt::Ref<Record> record = mrt::New<Record>();
    record->score = 3;
    EXPECT_EQ(mrt::ToUtf8(JsonUtility::ToJson(record)), "{\"score\":3}");
}

TEST_F(Json, OtherEngineObjectsAreRefusedBeforeTheEngineSeesThem)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Crate");
    EXPECT_THROW(JsonUtility::ToJson(go), mrt::ArgumentException::Throwable);
    EXPECT_THROW(JsonUtility::ToJson(go->get_transform(), true), mrt::ArgumentException::Throwable);
    // The text would rename the object if it were applied. The unchanged name below shows that the
    // refusal came before any write.
    EXPECT_THROW(JsonUtility::FromJsonOverwrite(mrt::Str("{\"m_Name\":\"Renamed\"}"), go), mrt::ArgumentException::Throwable);
    EXPECT_EQ(mrt::ToUtf8(go->get_name()), "Crate");
}

TEST_F(Json, FromJsonChecksTextThenTypeThenKind)
{
    EXPECT_EQ(JsonUtility::FromJson(mrt::Str(""), nullptr).Get(), nullptr) << "the text is tested first";
    EXPECT_EQ(JsonUtility::FromJson(nullptr, nullptr).Get(), nullptr);
    // The typed form casts the null result, which stays null for a class type.
    EXPECT_EQ(JsonUtility::FromJson<Record>(mrt::Str("")).Get(), nullptr);
    try
    {
        // "{}" is not empty, so the call gets past the text check and reaches the null type.
        JsonUtility::FromJson(mrt::Str("{}"), nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "type");
    }
    const std::string abstractMessage =
        MessageOf<mrt::ArgumentException>([] { JsonUtility::FromJson(mrt::Str("{}"), TypeOf<Shape>()); });
    EXPECT_NE(abstractMessage.find("Shape"), std::string::npos) << abstractMessage;
    // The same class passes ToJson and FromJsonOverwrite; only making a new instance is refused.
    const std::string engineMessage =
        MessageOf<mrt::ArgumentException>([] { JsonUtility::FromJson(mrt::Str("{}"), TypeOf<Volume>()); });
    EXPECT_NE(engineMessage.find("Volume"), std::string::npos) << engineMessage;
}

TEST_F(Json, FromJsonMakesANewInstanceAndOverwriteFillsInPlace)
{
    mrt::Ref<mrt::Object> made = JsonUtility::FromJson(mrt::Str("{\"score\":12}"), TypeOf<Record>());
    // As gives null for an object of another class, and the assertion then stops the test before
    // the field is read.
    mrt::Ref<Record> record = mrt::As<Record>(made);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->score, 12);
    mrt::Ref<Record> typed = JsonUtility::FromJson<Record>(mrt::Str("{\"score\":4}"));
    ASSERT_TRUE(typed);
    // Different addresses show that the second call made its own object and did not reuse the
    // first.
    EXPECT_NE(typed.Get(), record.Get());
    EXPECT_EQ(typed->score, 4);

    // The text is tested before the target, so a null target raises nothing when there is no text
    // to apply.
    EXPECT_NO_THROW(JsonUtility::FromJsonOverwrite(mrt::Str(""), nullptr));
    EXPECT_NO_THROW(JsonUtility::FromJsonOverwrite(nullptr, nullptr));
    JsonUtility::FromJsonOverwrite(mrt::Str(""), record);
    EXPECT_EQ(record->score, 12);
    try
    {
        JsonUtility::FromJsonOverwrite(mrt::Str("{}"), nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "objectToOverwrite");
    }
    JsonUtility::FromJsonOverwrite(mrt::Str("{\"score\":30}"), record);
    EXPECT_EQ(record->score, 30);

    // Vector2 does not derive from the managed Object, so the template takes its unboxing branch
    // and returns the value itself.
    const VezozEngine::Vector2 point = JsonUtility::FromJson<VezozEngine::Vector2>(mrt::Str("{\"x\":1.5,\"y\":-2}"));
    EXPECT_EQ(point.x, 1.5f) << "a value type comes back unboxed";
    EXPECT_EQ(point.y, -2.0f);

    // FromJson refuses this class, but an existing component can be filled: level goes from 0 to
    // 9.
    mrt::Ref<Volume> volume = NewGameObject("Speaker")->AddComponent<Volume>();
    JsonUtility::FromJsonOverwrite(mrt::Str("{\"level\":9}"), volume);
    EXPECT_EQ(volume->level, 9);
}

TEST_F(Json, ParseFailuresArriveAsArgumentExceptionsAndChangeNothing)
{
    mrt::Ref<Record> record = mrt::New<Record>();
    record->score = 5;
    struct Case
    {
        const char* text;
        std::string expectedPrefix;
    };
    // The first two texts are not valid JSON. The last two are valid, but their root is an array
    // and a number, so they fail with the other message.
    const Case cases[] = {
        {"{\"score\":", "JSON parse error: "},
        {"not json", "JSON parse error: "},
        {"[1, 2]", "JSON must represent an object type."},
        {"42", "JSON must represent an object type."},
    };
    for (const Case& c : cases)
    {
        const std::string created =
            MessageOf<mrt::ArgumentException>([&] { JsonUtility::FromJson(mrt::Str(c.text), TypeOf<Record>()); });
        // With a start position of 0, rfind can match only at the beginning, so a result of 0
        // means that the message starts with the prefix.
        EXPECT_EQ(created.rfind(c.expectedPrefix, 0), 0u) << c.text << ": " << created;
        // The prefix alone is 18 characters, so a longer message must carry the parser's own words
        // after it.
        EXPECT_GT(created.size(), std::string("JSON parse error: ").size()) << c.text << ": the parser's message is filled in";
        const std::string overwritten =
            MessageOf<mrt::ArgumentException>([&] { JsonUtility::FromJsonOverwrite(mrt::Str(c.text), record); });
        // Creating and overwriting must fail with the same message for the same text.
        EXPECT_EQ(overwritten, created) << c.text;
        // Read after each failed overwrite: the 5 set before the loop must still be there, even
        // for the text that breaks off after naming the field.
        EXPECT_EQ(record->score, 5) << c.text;
    }
}
