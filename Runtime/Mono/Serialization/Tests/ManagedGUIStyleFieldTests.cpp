/*
 * Writes instances that hold GUI style objects to bytes, reads them back into fresh instances and
 * compares the native values behind the wrappers. The style class reaches the field transfer
 * through a small IMGUI module owned by the fixture. Each test calls Publish before it transfers
 * anything, and TearDown withdraws the module again, because the module slot and the handler
 * tables outlive a single test.
 */
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"

namespace ManagedGUIStyleFieldTestsFile
{
using namespace MFTest;

// The GUI module as the field transfer sees it: only its style class.
struct StyleModule final : public IIMGUI
{
    ScriptingClassPtr klass = nullptr;
    ScriptingClassPtr GetGUIStyleClass() override { return klass; }
};

class GUIStyleFields : public ManagedFieldTest
{
protected:
    // The class and the module must be in place before the tables are rebuilt. The counter is
    // static, so it is cleared to keep reads of an earlier test out of the count.
    void Publish(ScriptingClassPtr klass)
    {
        module.klass = klass;
        SetIMGUIModule(&module);
        // The style record exists only while the module offers its class.
        CreateManagedHandlerTables();
        MFTest::GUIStyle::s_AfterDeserialize = 0;
    }
    void TearDown() override
    {
        // The slot points into this fixture, so it must be emptied before the fixture is
        // destroyed.
        SetIMGUIModule(nullptr);
        CreateManagedHandlerTables();
        ManagedFieldTest::TearDown();
    }
    StyleModule module;
};

TEST_F(GUIStyleFields, StylesRoundTripAndEveryReadStyleHearsOfIt)
{
    Publish(mrt::TypeOf<MFTest::GUIStyle>::Get());
    mrt::Ref<Skinned> source = mrt::New<Skinned>();
    source->style = mrt::New<MFTest::GUIStyle>();
    source->style->m_Ptr->m_Name = "Box";
    source->style->m_Ptr->m_FontSize = 13;
    source->style->m_Ptr->m_Padding = ::RectOffset(1, 2, 3, 4);
    source->styles = mrt::Array<mrt::Ref<MFTest::GUIStyle>>::New(3);
    // Alignments 1, 2 and 3 tell the elements apart: index 2 must come back as 3.
    for (int i = 0; i < 3; ++i)
    {
        (*source->styles)[i] = mrt::New<MFTest::GUIStyle>();
        (*source->styles)[i]->m_Ptr->m_Alignment = i + 1;
    }
    const dynamic_array<uint8_t> data = WriteFields(source.Get());

    mrt::Ref<Skinned> target = mrt::New<Skinned>();
    ASSERT_TRUE(ReadFields(target.Get(), data));
    ASSERT_TRUE(target->style);
    EXPECT_EQ(target->style->m_Ptr->m_Name, "Box");
    EXPECT_EQ(target->style->m_Ptr->m_FontSize, 13);
    EXPECT_EQ(target->style->m_Ptr->m_Padding, ::RectOffset(1, 2, 3, 4));
    ASSERT_TRUE(target->styles);
    ASSERT_EQ(target->styles->Length(), 3);
    EXPECT_EQ((*target->styles)[2]->m_Ptr->m_Alignment, 3);
    EXPECT_EQ(MFTest::GUIStyle::s_AfterDeserialize, 4) << "the field once, each of the three elements once";
}

TEST_F(GUIStyleFields, AStyleClassWithoutTheMethodIsReadQuietly)
{
    Publish(mrt::TypeOf<BareStyle>::Get());
    mrt::Ref<BareSkinned> source = mrt::New<BareSkinned>();
    source->style = mrt::New<BareStyle>();
    source->style->m_Ptr->m_WordWrap = true;
    const dynamic_array<uint8_t> data = WriteFields(source.Get());
    mrt::Ref<BareSkinned> target = mrt::New<BareSkinned>();
    // Opened after the write, so the check for no messages covers the read alone.
    LogCapture log;
    ASSERT_TRUE(ReadFields(target.Get(), data));
    ASSERT_TRUE(target->style);
    EXPECT_TRUE(target->style->m_Ptr->m_WordWrap);
    EXPECT_TRUE(log.entries.empty());
}
}
