#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/PersistentManager.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace DefaultSkinTestsFile
{
struct Errors
{
    std::vector<std::string> texts;
    Errors() { RegisterLogCallback(&Capture, this); }
    ~Errors() { UnregisterLogCallback(&Capture, this); }
    static void Capture(void* self, const LogEntry& entry, LogType type, bool)
    {
        if (type == kLogTypeError || type == kLogTypeException)
            static_cast<Errors*>(self)->texts.push_back(entry.message ? entry.message : "");
    }
};

class DefaultSkin : public ::testing::Test
{
protected:
    void TearDown() override { StopPlayer(); }
};

TEST_F(DefaultSkin, ThePlayerFindsTheBuiltSkinWithItsFontAndBackgrounds)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().loose));
    Errors errors;
    mrt::Ref<VezozEngine::GUISkin> skin = VezozEngine::GUIUtility::GetDefaultSkin();
    ASSERT_TRUE(skin);
    EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();

    for (int i = 0; i < VezozEngine::GUISkin::kSlotCount; ++i)
    {
        mrt::Ref<VezozEngine::GUIStyle> style = skin->GetSlot(i);
        ASSERT_TRUE(style) << i;
        EXPECT_EQ(style->get_name()->ToUtf8(), mrt::Str(VezozEngine::GUISkin::kSlotNames[i])->ToUtf8());
        const ::GUIStyle& record = *static_cast<const ::GUIStyle*>(style->m_Ptr);
        Texture2D* background = record.m_Normal.m_Background.ResolveChecked();
        if (i == 3)
            EXPECT_EQ(background, nullptr) << "the label draws no background";
        else
            EXPECT_NE(background, nullptr) << mrt::Str(VezozEngine::GUISkin::kSlotNames[i])->ToUtf8();
    }

    const InstanceID fontID =
        GetPersistentManager().InstanceIDForPathAndLocalID(core::string(PlayerDataBuild::kDefaultResourcesName), PlayerDataBuild::kBuiltinFontID);
    ASSERT_TRUE(skin->get_font());
    EXPECT_EQ(skin->get_font()->GetInstanceID(), (int32_t)fontID);

    mrt::Ref<VezozEngine::GUIStyle> label = skin->get_label();
    mrt::Ref<VezozEngine::GUIContent> hello = mrt::New<VezozEngine::GUIContent>(mrt::Str("Hello"));
    skin->MakeCurrent();
    const VezozEngine::Vector2 size = label->CalcSize(hello);
    EXPECT_GT(size.x, 0.0f);
    EXPECT_GT(size.y, 0.0f);
    EXPECT_EQ(size.y, label->CalcHeight(hello, size.x));
    EXPECT_TRUE(errors.texts.empty());
}
}
