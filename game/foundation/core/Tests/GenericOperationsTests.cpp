/*
 * Runs the generic helpers with concrete types and checks both their results and the exceptions
 * they raise on missing or wrongly typed input. The cases cover grouping, reading properties,
 * searching by instance id, converting dictionaries, named values and the type test of a playable
 * handle. Two pieces of shared state steer them: the helpers' static log channel, which decides
 * how a missing selector is reported, and a type pointer that a replacement internal call reads.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "game/foundation/core/GenericHelpers.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/plugin-helpers/DictionaryConversion.h"
#include "managed/common-framework/Core/NamedValue.h"
#include "managed/engine/Playables/PlayableHandle.h"
#include "managed/text-mesh/ObjectListSearch.h"

namespace GenericOperationsTestsFile
{
    using Game::GenericHelpers;
    using Ints = std::vector<int32_t>;

    // Gives the property test one getter with a value, one that returns null and a static one that
    // must be left out.
    class Sample final : public mrt::Object
    {
        MRT_CLASS(Sample, mrt::Object)
    public:
        int32_t get_Count() const { return 3; }
        mrt::Ref<mrt::String> get_Label() const { return nullptr; }
        static int32_t get_Shared() { return 1; }
        // The getters are found by these registered names, and the dictionary's keys are the names
        // without the get_ prefix.
        static void Bind(mrt::ClassBuilder<Sample>& c)
        {
            c.Method("get_Count", &Sample::get_Count);
            c.Method("get_Label", &Sample::get_Label);
            c.Method("get_Shared", &Sample::get_Shared);
        }
    };

    // The answer of the internal call registered below. That call dereferences it, so a test must
    // set it before asking a handle for its type.
    mrt::ClassInfo* s_PlayableType = nullptr;

    class GenericOperations : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<Sample>("GameTests", "Sample");
                // Registered as a plain function pointer, which the leading plus makes of the
                // lambda. It can therefore capture nothing and reads its answer from the variable
                // above.
                mrt::RegisterInternalCall("VezozEngine.Playables.PlayableHandle::GetPlayableType_Injected",
                                          +[](void*) -> mrt::Ref<mrt::Object> { return s_PlayableType->GetTypeObject(); });
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
        void TearDown() override
        {
            // The channel is static. Left set, it would make a missing selector be logged in a
            // later test that expects the exception.
            GenericHelpers::s_Log = nullptr;
            EngineFixture::TearDown();
        }
    };

    Ints Items(const mrt::Ref<mrt::List<int32_t>>& list) { return Ints(list->begin(), list->end()); }

    TEST_F(GenericOperations, GroupingKeepsKeyAndElementOrderAndRefusesAMissingSelector)
    {
        const auto identity = mrt::Delegate<int32_t(int32_t)>::FromCallable([](int32_t v) { return v; });
        EXPECT_EQ(GenericHelpers::GroupBy(mrt::New<mrt::List<int32_t>>(), identity)->Count(), 0);
        const auto groups = GenericHelpers::GroupBy(mrt::List<int32_t>::From({3, 1, 3}), identity);
        // Keys stand in the order in which they are first met, so 3 comes before 1 and the second
        // 3 joins the existing group.
        EXPECT_EQ(groups->Keys(), (Ints{3, 1}));
        EXPECT_EQ(Items(groups->Get(3)), (Ints{3, 3}));
        EXPECT_EQ(Items(groups->Get(1)), (Ints{1}));

        const mrt::Ref<mrt::Delegate<int32_t(int32_t)>> none;
        EXPECT_THROW(GenericHelpers::GroupBy(mrt::List<int32_t>::From({1}), none), mrt::NullReferenceException::Throwable)
            << "without a channel there is nothing to log on";
        GenericHelpers::s_Log = TallowinCommonCore::Logger::For<Sample>();
        TakeLog();
        // With a channel set, the same call that threw above logs the problem and returns a null
        // result instead.
        EXPECT_FALSE(GenericHelpers::GroupBy(mrt::List<int32_t>::From({1}), none));
        EXPECT_TRUE(Logged("GroupBy needs a key selector"));
        // A missing list still throws although the channel is set; only the missing selector is
        // turned into a log line.
        EXPECT_THROW(GenericHelpers::GroupBy(mrt::Ref<mrt::List<int32_t>>(), identity), mrt::NullReferenceException::Throwable);
    }

    TEST_F(GenericOperations, PropertiesBecomeTextsByName)
    {
        EXPECT_EQ(GenericHelpers::PropertiesToDictionary(nullptr)->Count(), 0);
        const auto values = GenericHelpers::PropertiesToDictionary(mrt::New<Sample>());
        ASSERT_EQ(values->Count(), 2) << "static getters are no instance properties";
        EXPECT_EQ(mrt::ToUtf8(values->Get(mrt::Str("Count"))), "3");
        // The count of 2 shows that Label has an entry: a null property is kept with a null text
        // and not dropped.
        EXPECT_FALSE(values->Get(mrt::Str("Label")));
    }

    TEST_F(GenericOperations, TheInstanceIdSearchFindsTheFirstMatch)
    {
        auto objects = mrt::New<mrt::List<mrt::Ref<VezozEngine::GameObject>>>();
        const mrt::Ref<VezozEngine::GameObject> a = NewGameObject("a"), b = NewGameObject("b");
        EXPECT_EQ(VezozEngine::TextMesh::FindInstanceIdIndex(objects, a), -1);
        objects->Add(b);
        objects->Add(a);
        objects->Add(a);
        // The list is b, a, a, so the search must return 1, the first of the two matches.
        EXPECT_EQ(VezozEngine::TextMesh::FindInstanceIdIndex(objects, a), 1);
        EXPECT_THROW(VezozEngine::TextMesh::FindInstanceIdIndex(objects, mrt::Ref<VezozEngine::GameObject>()), mrt::NullReferenceException::Throwable);
    }

    TEST_F(GenericOperations, TheDictionaryConversionCastsEveryEntry)
    {
        auto untyped = mrt::New<mrt::Dictionary<mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>>>();
        untyped->Add(mrt::Str("a"), mrt::BoxValue(int32_t{1}));
        const auto typed = Game::PluginHelpers::ToTypedDictionary<mrt::Ref<mrt::String>, int32_t>(untyped);
        EXPECT_EQ(typed->Get(mrt::Str("a")), 1);
        // The new key is a boxed number and cannot be cast to a string. One such entry makes the
        // whole conversion throw, although the first entry is still fine.
        untyped->Add(mrt::BoxValue(int32_t{2}), mrt::BoxValue(int32_t{2}));
        EXPECT_THROW((Game::PluginHelpers::ToTypedDictionary<mrt::Ref<mrt::String>, int32_t>(untyped)), mrt::InvalidCastException::Throwable);
    }

    TEST_F(GenericOperations, TheNamedValueAndThePlayableTypeTest)
    {
        TallowinCommonCore::NamedValue<int32_t> unnamed;
        // The name is read as text, so this accepts a null as well as an empty string only if
        // ToUtf8 gives the same text for both.
        EXPECT_EQ(mrt::ToUtf8(unnamed.get_Name()), "");
        EXPECT_EQ(unnamed.get_Value(), 0);
        TallowinCommonCore::NamedValue<int32_t> named(mrt::Str("n"));
        named.set_Value(4);
        EXPECT_EQ(mrt::ToUtf8(named.get_Name()), "n");
        EXPECT_EQ(named.get_Value(), 4);

        namespace XP = VezozEngine::Experimental::Playables;
        s_PlayableType = mrt::TypeOf<XP::CameraPlayable>::Get();
        // An empty handle is enough, because its type comes from the replaced internal call and
        // not from a real playable.
        const VezozEngine::Playables::PlayableHandle handle{};
        EXPECT_TRUE(handle.IsPlayableOfType<XP::CameraPlayable>());
        EXPECT_FALSE(handle.IsPlayableOfType<XP::MaterialEffectPlayable>());
    }
}
