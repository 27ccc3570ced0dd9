/*
 * Checks that attribute objects keep what their constructors are given, fill in defaults for what
 * is left out, and, for DefaultValueAttribute, compare by value. The attributes are created
 * directly with mrt::New and read back through fields or getters; no component or frame is
 * involved.
 */
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace VE = VezozEngine;

namespace
{
    class EngineAttributes : public EngineTest::EngineFixture
    {
    };
}

TEST_F(EngineAttributes, ConstructorsStoreTheirArgumentsWithTheirDefaults)
{
    EXPECT_EQ(mrt::New<VE::SpacingAttribute>()->height, 8.0f);
    // Zero and a negative height come back unchanged, so the constructor does not clamp. These
    // values are exact in binary, which allows a plain comparison of floats.
    for (float height : {0.0f, -3.5f, 12.0f})
        EXPECT_EQ(mrt::New<VE::SpacingAttribute>(height)->height, height);

    mrt::Ref<VE::MovedFromNamespaceAttribute> moved = mrt::New<VE::MovedFromNamespaceAttribute>(mrt::Str("Old.Space"));
    EXPECT_EQ(mrt::ToUtf8(moved->get_SourceNamespace()), "Old.Space");
    EXPECT_FALSE(moved->get_IsInDifferentAssembly());
    EXPECT_TRUE(mrt::New<VE::MovedFromNamespaceAttribute>(mrt::Str("Old"), true)->get_IsInDifferentAssembly());

    mrt::Ref<mrt::Type> type = mrt::TypeOf<VE::MonoBehaviour>::Get()->GetTypeObject();
    // The constructor with one type fills only the first slot; the other two must stay null.
    mrt::Ref<VE::RequiredComponentsAttribute> required = mrt::New<VE::RequiredComponentsAttribute>(type);
    EXPECT_EQ(required->m_Type0, type);
    EXPECT_EQ(required->m_Type1, nullptr);
    EXPECT_EQ(required->m_Type2, nullptr);

    EXPECT_EQ(mrt::ToUtf8(mrt::New<VE::Serialization::FormerlySerializedAsAttribute>(mrt::Str("m_Old"))->get_oldName()), "m_Old");
    EXPECT_EQ(mrt::New<VE::LoadTypeAttribute>(3)->get_loadType(), 3);
    // The menu name comes first and the file name second. Both are strings, so swapped arguments
    // would still compile.
    mrt::Ref<VE::CreateAssetMenuAttribute> menu =
        mrt::New<VE::CreateAssetMenuAttribute>(mrt::Str("Installers/GameSettingsInstaller"), mrt::Str("GameSettingsInstaller"));
    EXPECT_EQ(mrt::ToUtf8(menu->menuName), "Installers/GameSettingsInstaller");
    EXPECT_EQ(mrt::ToUtf8(menu->fileName), "GameSettingsInstaller");
    EXPECT_EQ(mrt::ToUtf8(mrt::New<VE::HeaderAttribute>(mrt::Str("Staff"))->header), "Staff");
    mrt::Ref<VE::RangeAttribute> range = mrt::New<VE::RangeAttribute>(-1.5f, 4.0f);
    EXPECT_EQ(range->min, -1.5f);
    EXPECT_EQ(range->max, 4.0f);
    EXPECT_TRUE(mrt::TypeOf<VE::RangeAttribute>::Get()->IsSubclassOf(mrt::TypeOf<VE::PropertyAttribute>::Get()));
}

TEST_F(EngineAttributes, DefaultValuesCompareByTheirValues)
{
    // A null text becomes a null reference and is not passed to mrt::Str.
    auto value = [](const char* text) { return mrt::New<VE::DefaultValueAttribute>(text ? mrt::Str(text) : nullptr); };
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // Null is tried on either side, because Equals is called on a with b as its argument and each
    // side has to cope with it.
    const Case cases[] = {
        {nullptr, nullptr, true},
        {nullptr, "SendMessageOptions.RequireReceiver", false},
        {"SendMessageOptions.RequireReceiver", nullptr, false},
        {"SendMessageOptions.RequireReceiver", "SendMessageOptions.RequireReceiver", true},
        {"true", "false", false},
    };
    for (const Case& c : cases)
    {
        // Two separate objects, even for equal texts, so equality cannot come from comparing
        // identities.
        mrt::Ref<VE::DefaultValueAttribute> a = value(c.a);
        mrt::Ref<VE::DefaultValueAttribute> b = value(c.b);
        EXPECT_EQ(a->Equals(b.Get()), c.equal) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
        // Only equal values must share a hash; unequal ones may collide, so nothing is expected of
        // them. The pair of null values is left out.
        if (c.equal && c.a != nullptr)
        {
            EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
        }
    }
    EXPECT_FALSE(value(nullptr)->Equals(mrt::New<VE::SpacingAttribute>().Get())) << "another attribute class";
    // An attribute holding a null value is still an object and does not equal a null reference.
    EXPECT_FALSE(value(nullptr)->Equals(nullptr));
}
