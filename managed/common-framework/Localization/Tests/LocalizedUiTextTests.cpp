#include <gtest/gtest.h>

#include "managed/common-framework/Localization/LocalizedUiText.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "managed/ui/Text/Text.h"

namespace LocalizedUiTextTestsFile
{
    using namespace TallowinCommonCore;
    namespace VE = VezozEngine;
    using VE::TextAnchor;

    class LocalizedUiTextTest : public LocaTest::Fixture
    {
    protected:
        void SetUp() override
        {
            UiTest::UiTestWorld::UiAssembly();
            Fixture::SetUp();
            LocaTest::UseFrameworkScripts();
            UiTest::ResetUiStatics();
            Reset();
        }
        void TearDown() override
        {
            Reset();
            UiTest::ResetUiStatics();
            Fixture::TearDown();
        }
        static void Reset()
        {
            LocalizedTextBase::TextRegistered.Clear();
            LocalizedTextBase::TextReleased.Clear();
            LocalizedTextBase::unheardCount = 0;
            LocalizedTextBase::IsRightToLeft = false;
            LocalizedTextBase::registrationStep = 0;
        }
        // An object with a UI text of the alignment (when withText) and then the localized text.
        mrt::Ref<LocalizedUiText> Wake(TextAnchor alignment, bool fixAlignment, bool withText = true)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject("Label");
            go->SetActive(false);
            go->AddComponent<VE::RectTransform>();
            if (withText)
            {
                go->AddComponent<VE::CanvasRenderer>();
                go->AddComponent<VE::UI::Text>()->set_alignment(alignment);
            }
            mrt::Ref<LocalizedUiText> localized = go->AddComponent<LocalizedUiText>();
            localized->key = mrt::Str("title");
            localized->fixAlignment = fixAlignment;
            go->SetActive(true);
            return localized;
        }
        size_t NoticeWarnings() const
        {
            size_t n = 0;
            for (const LocaTest::Message& m : messages)
                n += m.level == LogLevel::Warning && m.category == LogCategory::Notice;
            return n;
        }
    };

    TEST_F(LocalizedUiTextTest, AwakeRecordsTheAlignmentBeforeTheBaseRegisters)
    {
        TextAnchor seen = TextAnchor::MiddleCenter;
        LocalizedTextBase::TextRegistered +=
            mrt::Delegate<void(mrt::Ref<LocalizedTextBase>, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>)>::FromCallable(
                [&](mrt::Ref<LocalizedTextBase> sender, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>) {
                    const mrt::Ref<LocalizedUiText> localized = mrt::As<LocalizedUiText>(sender);
                    ASSERT_TRUE(localized);
                    ASSERT_TRUE(localized->uiText);
                    seen = localized->recordedAlignment;
                    sender->ApplyText(mrt::Str("Titel"));
                });
        const mrt::Ref<LocalizedUiText> localized = Wake(TextAnchor::LowerLeft, false);
        EXPECT_EQ(seen, TextAnchor::LowerLeft);
        EXPECT_EQ(localized->uiText.Get(), localized->get_gameObject()->GetComponent<VE::UI::Text>().Get());
        EXPECT_EQ(mrt::ToUtf8(localized->GetText()), "Titel");
        localized->SetFont(VE::Font::New());
        EXPECT_TRUE(localized->uiText->get_font());
    }

    TEST_F(LocalizedUiTextTest, MirroringUsesTheRecordedAlignment)
    {
        const struct
        {
            TextAnchor recorded, mirrored;
        } table[] = {
            {TextAnchor::UpperLeft, TextAnchor::UpperRight},     {TextAnchor::UpperRight, TextAnchor::UpperLeft},
            {TextAnchor::MiddleLeft, TextAnchor::MiddleRight},   {TextAnchor::MiddleRight, TextAnchor::MiddleLeft},
            {TextAnchor::LowerLeft, TextAnchor::LowerRight},     {TextAnchor::LowerRight, TextAnchor::LowerLeft},
            {TextAnchor::UpperCenter, TextAnchor::UpperCenter},  {TextAnchor::MiddleCenter, TextAnchor::MiddleCenter},
            {TextAnchor::LowerCenter, TextAnchor::LowerCenter},
        };
        for (const auto& row : table)
        {
            SCOPED_TRACE(static_cast<int>(row.recorded));
            const mrt::Ref<LocalizedUiText> localized = Wake(row.recorded, true);
            localized->MirrorAlignment();
            EXPECT_EQ(localized->uiText->get_alignment(), row.mirrored);
            localized->MirrorAlignment();
            EXPECT_EQ(localized->uiText->get_alignment(), row.mirrored) << "a second call keeps the mirror";
        }

        // Lower left shown for a right-to-left language with the fix on; switching back does not restore it.
        const mrt::Ref<LocalizedUiText> localized = Wake(TextAnchor::LowerLeft, true);
        LocalizedTextBase::IsRightToLeft = true;
        localized->ApplyAlignment();
        EXPECT_EQ(localized->uiText->get_alignment(), TextAnchor::LowerRight);
        LocalizedTextBase::IsRightToLeft = false;
        localized->ApplyAlignment();
        EXPECT_EQ(localized->uiText->get_alignment(), TextAnchor::LowerRight);
    }

    TEST_F(LocalizedUiTextTest, RightToLeftTextWarnsOncePerCallAndIsSetAnyway)
    {
        const mrt::Ref<LocalizedUiText> localized = Wake(TextAnchor::UpperLeft, false);
        TakeMessages();
        LocalizedUiText::SetTextChecked(localized->uiText, mrt::Str("left"));
        EXPECT_EQ(NoticeWarnings(), 0u);
        LocalizedTextBase::IsRightToLeft = true;
        LocalizedUiText::SetTextChecked(localized->uiText, mrt::Str("one"));
        localized->SetText(mrt::Str("two"));
        EXPECT_EQ(NoticeWarnings(), 2u);
        EXPECT_EQ(mrt::ToUtf8(localized->uiText->get_text()), "two");
    }

    TEST_F(LocalizedUiTextTest, WithoutATextTheFirstUseThrowsTheNullReference)
    {
        LocalizedTextBase::registrationStep = 1;
        const mrt::Ref<VE::GameObject> go = NewGameObject("Bare");
        go->SetActive(false);
        const mrt::Ref<LocalizedUiText> localized = go->AddComponent<LocalizedUiText>();
        EXPECT_THROW(localized->Awake(), mrt::NullReferenceException::Throwable);
        EXPECT_THROW(localized->SetText(mrt::Str("x")), mrt::NullReferenceException::Throwable);
        EXPECT_THROW(localized->GetText(), mrt::NullReferenceException::Throwable);
        EXPECT_THROW(localized->MirrorAlignment(), mrt::NullReferenceException::Throwable);
    }
}
