#include <gtest/gtest.h>

#include "managed/common-framework/Localization/LocalizedTextBase.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace LocalizedTextBaseTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    class Label final : public LocalizedTextBase
    {
        MRT_CLASS(Label, LocalizedTextBase)
    public:
        void MirrorAlignment() override { ++mirrored; }
        void SetText(const mrt::Ref<mrt::String>& t) override { text = t; }
        void SetFont(const mrt::Ref<VezozEngine::Font>& f) override { font = f; }
        mrt::Ref<mrt::String> GetText() override { return text; }
        mrt::Ref<mrt::String> text;
        mrt::Ref<VezozEngine::Font> font;
        int mirrored = 0;
    };

    struct Heard
    {
        LocalizedTextBase* sender;
        std::string key;
        std::string note;
    };

    class LocalizedTextBaseTest : public LocaTest::Fixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<Label>("Game", "Label");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            Reset();
        }
        void TearDown() override
        {
            Reset();
            Fixture::TearDown();
        }
        static void Reset()
        {
            LocalizedTextBase::TextRegistered.Clear();
            LocalizedTextBase::TextReleased.Clear();
            LocalizedTextBase::unheardCount = 0;
            LocalizedTextBase::IsRightToLeft = false;
        }
        // A label whose key is set before it wakes.
        mrt::Ref<Label> Wake(const char* key, const char* note = "")
        {
            mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Label");
            go->SetActive(false);
            mrt::Ref<Label> label = go->AddComponent<Label>();
            label->key = mrt::Str(key);
            label->note = mrt::Str(note);
            go->SetActive(true);
            return label;
        }
        void Listen()
        {
            LocalizedTextBase::TextRegistered +=
                mrt::Delegate<void(mrt::Ref<LocalizedTextBase>, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>)>::FromCallable(
                    [this](mrt::Ref<LocalizedTextBase> sender, mrt::Ref<mrt::String> key, mrt::Ref<mrt::String> note) {
                        heard.push_back(Heard{sender.Get(), mrt::ToUtf8(key), mrt::ToUtf8(note)});
                        sender->ApplyText(mrt::Str("text of ") + key);
                        sender->ApplyAlignment();
                    });
        }
        size_t Warnings() const
        {
            size_t n = 0;
            for (const LocaTest::Message& m : messages)
                n += m.level == LogLevel::Warning && m.category == LogCategory::General;
            return n;
        }
        std::vector<Heard> heard;
    };
}

TEST_F(LocalizedTextBaseTest, UnheardRegistrationsWarnOnceAndAreCounted)
{
    Wake("title");
    Wake("subtitle");
    Wake("footer");
    EXPECT_EQ(Warnings(), 1u) << "only the first unheard registration warns";
    EXPECT_EQ(LocalizedTextBase::unheardCount, 3);
}

TEST_F(LocalizedTextBaseTest, ARegisteredKeyIsLookedUpAndAppliedByTheListener)
{
    Listen();
    LocalizedTextBase::IsRightToLeft = true;
    mrt::Ref<Label> label = Wake("menu.start", "main menu button");
    label->fixAlignment = true;
    ASSERT_EQ(heard.size(), 1u) << "texts register as they wake";
    EXPECT_EQ(heard[0].sender, label.Get());
    EXPECT_EQ(heard[0].key, "menu.start");
    EXPECT_EQ(heard[0].note, "main menu button");
    EXPECT_EQ(mrt::ToUtf8(label->CurrentText()), "text of menu.start");
    EXPECT_EQ(label->mirrored, 0) << "the alignment is kept unless the label asks for the fix";
    label->ApplyAlignment();
    EXPECT_EQ(label->mirrored, 1);
    LocalizedTextBase::IsRightToLeft = false;
    label->ApplyAlignment();
    EXPECT_EQ(label->mirrored, 1);
    EXPECT_EQ(Warnings(), 0u);
}

TEST_F(LocalizedTextBaseTest, AQuotedKeyWarnsAndStillRegisters)
{
    Listen();
    Wake("\"pasted.key");
    Wake("pasted.too\"");
    EXPECT_EQ(Warnings(), 2u);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].key, "\"pasted.key");
}

TEST_F(LocalizedTextBaseTest, DestroyingATextReleasesItAndANullKeyIsRefused)
{
    mrt::Ref<Label> label = Wake("gone");
    LocalizedTextBase* released = nullptr;
    LocalizedTextBase::TextReleased +=
        mrt::Delegate<void(mrt::Ref<LocalizedTextBase>)>::FromCallable([&](mrt::Ref<LocalizedTextBase> sender) { released = sender.Get(); });
    LocalizedTextBase* raw = label.Get();
    DestroyNow(label->get_gameObject());
    EXPECT_EQ(released, raw);

    mrt::Ref<Label> unnamed = Wake("x");
    unnamed->key = nullptr;
    EXPECT_THROW(unnamed->Register(), mrt::NullReferenceException::Throwable);
}

}  // namespace LocalizedTextBaseTestsFile
