/*
 * Tests the two steps that let an animation write into a script object: turning a field path into
 * a type code and byte offset, then storing a float at that place. The fixture holds one managed
 * object with a field for each case, and the expected offsets are measured from its C++ members.
 * Resolving fills a ScriptFieldBinding, and writing goes by the type code in it, so the result of
 * resolving and the question of whether a value gets stored are tested separately.
 */
#include "Runtime/Director/Core/ScriptFieldBinding.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace
{
    // Registered as a value type and stored inside its owner, so a path such as "offset.y" ends
    // within the same object.
    struct FieldTestVector
    {
        float x = 0.0f;
        float y = 0.0f;
        static void Bind(mrt::ClassBuilder<FieldTestVector>& c)
        {
            c.Field("x", &FieldTestVector::x);
            c.Field("y", &FieldTestVector::y);
        }
    };

    class FieldTestBase : public mrt::Object
    {
        MRT_CLASS(FieldTestBase, mrt::Object)
    public:
        float inherited = 0.0f;
        static void Bind(mrt::ClassBuilder<FieldTestBase>& c) { c.Field("inherited", &FieldTestBase::inherited); }
    };

    class FieldTestBehaviour final : public FieldTestBase
    {
        MRT_CLASS(FieldTestBehaviour, FieldTestBase)
    public:
        float weight = 0.0f;
        bool enabled = false;
        int32_t count = 0;
        double precise = 0.0;
        FieldTestVector offset;
        mrt::Ref<FieldTestBase> other;
        static void Bind(mrt::ClassBuilder<FieldTestBehaviour>& c)
        {
            c.Field("weight", &FieldTestBehaviour::weight);
            c.Field("enabled", &FieldTestBehaviour::enabled);
            c.Field("count", &FieldTestBehaviour::count);
            c.Field("precise", &FieldTestBehaviour::precise);
            c.Field("offset", &FieldTestBehaviour::offset);
            c.Field("other", &FieldTestBehaviour::other);
        }
    };

    class ScriptFieldBindingTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // The registry outlives the suite, so a repeated run in the same process must not
            // register these classes twice.
            static bool registered = false;
            if (registered)
                return;
            registered = true;
            mrt::Assembly& assembly = mrt::Registry::Get().AddAssembly("DirectorFieldBindingTests.dll");
            assembly.Register<FieldTestVector>("Tests", "FieldTestVector");
            assembly.Register<FieldTestBase>("Tests", "FieldTestBase");
            assembly.Register<FieldTestBehaviour>("Tests", "FieldTestBehaviour");
        }

        // Measured from the address that is also handed to the resolver, so both count from the
        // same start.
        int32_t OffsetOf(const void* member) const
        {
            return static_cast<int32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(behaviour.Get()));
        }

        mrt::Ref<FieldTestBehaviour> behaviour = mrt::New<FieldTestBehaviour>();
    };
}

TEST_F(ScriptFieldBindingTest, PathsResolveToTheirCodeAndOffset)
{
    struct Case
    {
        const char* path;
        bool resolves;
        int32_t code;
        const void* member;
    };
    // The last two rows do not resolve, yet their binding still receives the code and offset.
    // False therefore means that the field cannot be animated, not that nothing was found.
    const Case cases[] = {
        {"weight", true, mrt::TypeCode::R4, &behaviour->weight},
        {"enabled", true, mrt::TypeCode::Boolean, &behaviour->enabled},
        {"precise", true, mrt::TypeCode::R8, &behaviour->precise},
        {"inherited", true, mrt::TypeCode::R4, &behaviour->inherited},
        {"offset.y", true, mrt::TypeCode::R4, &behaviour->offset.y},
        {"count", false, mrt::TypeCode::I4, &behaviour->count},
        {"offset", false, mrt::TypeCode::ValueType, &behaviour->offset},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ScriptFieldBinding binding;
        EXPECT_EQ(ResolveScriptFieldPath(c.path, behaviour.Get(), binding), c.resolves);
        EXPECT_EQ(binding.typeCode, c.code);
        EXPECT_EQ(binding.offset, OffsetOf(c.member));
        EXPECT_EQ(binding.reserved, 0u);
    }
    // The nested rule: the outer field's offset plus the member's as the
    // runtime counts it (box header included), minus 16.
    const mrt::ClassInfo* vector = mrt::TypeOf<FieldTestVector>::Get();
    // With x in front, y lies 4 bytes into the struct. The runtime counts it as 16 + 4 = 20, and
    // taking 16 off again leaves the 4 to add to the outer offset.
    EXPECT_EQ(OffsetOf(&behaviour->offset.y), OffsetOf(&behaviour->offset) + vector->FindField("y")->Offset() - 16);
}

TEST_F(ScriptFieldBindingTest, BadPathsResolveFalse)
{
    // "other.inherited" goes through a reference-type field: its member is
    // not inside this object.
    for (const char* path : {"", "missing", "weight.x", "offset.z", "other.inherited", "other"})
    {
        ScriptFieldBinding binding;
        EXPECT_FALSE(ResolveScriptFieldPath(path, behaviour.Get(), binding)) << path;
    }
    ScriptFieldBinding binding;
    EXPECT_FALSE(ResolveScriptFieldPath("weight", nullptr, binding));
}

TEST_F(ScriptFieldBindingTest, WritesFollowTheTypeCode)
{
    // The result of resolving is not looked at. The path "count" resolves to false but leaves its
    // type code in the binding, so the write itself has to turn it down.
    auto write = [&](const char* path, float value) {
        ScriptFieldBinding binding;
        ResolveScriptFieldPath(path, behaviour.Get(), binding);
        WriteAnimatedFieldValue(binding, behaviour.Get(), value);
    };
    write("weight", 0.25f);
    EXPECT_EQ(behaviour->weight, 0.25f);
    write("offset.y", -3.5f);
    EXPECT_EQ(behaviour->offset.y, -3.5f);
    EXPECT_EQ(behaviour->offset.x, 0.0f);
    // Set to a value other than the default, so that a write of 1.5 or a reset to 0 would show.
    behaviour->precise = 7.0;
    write("precise", 1.5f);
    EXPECT_EQ(behaviour->precise, 7.0) << "a double field binds but is never written";
    write("count", 7.0f);
    EXPECT_EQ(behaviour->count, 0) << "an integer field is never written";

    // The size of the value decides, not its sign: 0.5 and -0.5 store true, while values as small
    // as 0.0005 on either side of zero store false.
    const struct
    {
        float value;
        bool stored;
    } bools[] = {{0.5f, true}, {0.0005f, false}, {-0.0005f, false}, {-0.5f, true}, {0.0f, false}};
    for (const auto& b : bools)
    {
        // Starts from the opposite value, so a write that does nothing fails the check.
        behaviour->enabled = !b.stored;
        write("enabled", b.value);
        EXPECT_EQ(behaviour->enabled, b.stored) << b.value;
    }
}

TEST(ScriptFieldBinding, KindTestsAndReset)
{
    ScriptFieldBinding binding{mrt::TypeCode::R8, 40, 7};
    EXPECT_TRUE(binding.IsFloat());
    EXPECT_FALSE(binding.IsBoolean());
    // Clears the offset and the reserved field but leaves the type code as it was.
    binding.Reset();
    EXPECT_EQ(binding.offset, 0);
    EXPECT_EQ(binding.reserved, 0u);
    EXPECT_EQ(binding.typeCode, mrt::TypeCode::R8);
    EXPECT_TRUE((ScriptFieldBinding{mrt::TypeCode::Boolean, 0, 0}.IsBoolean()));
    EXPECT_FALSE((ScriptFieldBinding{mrt::TypeCode::I4, 0, 0}.IsFloat()));
}
