// GUI styles as script fields through JsonUtility, while the GUI module
// offers its style class.

#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"

namespace JsonGUIStyleFieldTestsFile
{
using namespace MFTest;

// Exercises GUI styles as fields of a managed object, read and written through JsonUtility. A stub
// module supplies the test's own style class, and the fixture installs it before each test and
// removes it afterwards. The style class counts its after-deserialize calls in a static shared by
// the tests, so the count is zeroed during setup.
struct StyleModule final : public IIMGUI
{
    ScriptingClassPtr GetGUIStyleClass() override { return mrt::TypeOf<MFTest::GUIStyle>::Get(); }
};

class JsonGUIStyleFields : public ManagedFieldTest
{
protected:
    void SetUp() override
    {
        JsonSerializeModuleInitialize();
        ManagedFieldTest::SetUp();
        SetIMGUIModule(&module);
        // Registered after the slot is set, and again in TearDown once it is cleared, so each
        // registration runs against the slot's current content.
        RegisterJsonManagedHandlers();
        MFTest::GUIStyle::s_AfterDeserialize = 0;
    }
    void TearDown() override
    {
        // The slot points at a member of this fixture, so it must be emptied before the fixture is
        // destroyed.
        SetIMGUIModule(nullptr);
        RegisterJsonManagedHandlers();
        ManagedFieldTest::TearDown();
    }
    // Answers the error text; an empty string means the text was accepted.
    std::string Read(mrt::Object* o, const std::string& text)
    {
        core::string error;
        JsonUtility::FromJsonOverwrite(core::string(text.c_str()), o, error, 0);
        return error.c_str();
    }
    StyleModule module;
};

TEST_F(JsonGUIStyleFields, AnEmptyObjectResetsTheStyleAndItHearsOfItOnce)
{
    mrt::Ref<Skinned> skinned = mrt::New<Skinned>();
    skinned->style = mrt::New<MFTest::GUIStyle>();
    // Moved away from the values expected below, so that the reset shows.
    skinned->style->m_Ptr->m_Name = "Changed";
    skinned->style->m_Ptr->m_RichText = false;
    skinned->style->m_Ptr->m_FontSize = 40;
    EXPECT_EQ(Read(skinned.Get(), "{\"style\":{}}"), "");
    EXPECT_EQ(skinned->style->m_Ptr->m_Name, "");
    EXPECT_TRUE(skinned->style->m_Ptr->m_RichText);
    EXPECT_EQ(skinned->style->m_Ptr->m_FontSize, 0);
    EXPECT_EQ(MFTest::GUIStyle::s_AfterDeserialize, 1);
}

TEST_F(JsonGUIStyleFields, WrittenStylesReadBackAndEachFoundElementHearsOfIt)
{
    mrt::Ref<Skinned> source = mrt::New<Skinned>();
    source->style = mrt::New<MFTest::GUIStyle>();
    source->style->m_Ptr->m_Name = "Label";
    source->styles = mrt::Array<mrt::Ref<MFTest::GUIStyle>>::New(3);
    for (int i = 0; i < 3; ++i)
    {
        (*source->styles)[i] = mrt::New<MFTest::GUIStyle>();
        (*source->styles)[i]->m_Ptr->m_FixedWidth = 10.0f * (float)(i + 1);
    }
    const std::string text = JsonUtility::ToJsonString(source.Get(), 0).c_str();
    // Matches compact text only; the pretty form has a space after the colon.
    EXPECT_NE(text.find("\"m_Name\":\"Label\""), std::string::npos) << text;
    mrt::Ref<Skinned> target = mrt::New<Skinned>();
    EXPECT_EQ(Read(target.Get(), text), "");
    ASSERT_TRUE(target->style);
    EXPECT_EQ(target->style->m_Ptr->m_Name, "Label");
    ASSERT_TRUE(target->styles);
    ASSERT_EQ(target->styles->Length(), 3);
    EXPECT_EQ((*target->styles)[2]->m_Ptr->m_FixedWidth, 30.0f);
    // One call for `style` and three for the elements of `styles`.
    EXPECT_EQ(MFTest::GUIStyle::s_AfterDeserialize, 4);
}
}
