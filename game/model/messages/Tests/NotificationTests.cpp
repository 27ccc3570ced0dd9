#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/AppRoot.h"
#include "game/model/root/FollowUpNews.h"

// This file's own names: its test program compiles as one unit.
namespace NotificationTestsFile
{

using Game::Notification;

namespace
{
    class CountingNews final : public Game::IFollowUpNews
    {
        MRT_CLASS(CountingNews, Game::IFollowUpNews)
    public:
        void ScheduleFollowUpNews() override { ++scheduled; }
        int scheduled = 0;
    };

    class NotificationTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingNews>("ModelTest", "CountingNews");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
        void TearDown() override
        {
            Game::AppRoot::Set(nullptr);
            EngineFixture::TearDown();
        }
        static std::string S(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : "(null)"; }
        static mrt::Ref<mrt::String> Key(const char16_t* k) { return mrt::Str(std::u16string_view(k)); }
        static std::string Sep() { return S(Key(Notification::kPageSeparator)); }
    };
}

TEST_F(NotificationTest, ConstructorsSetTheDefaultsAndOnlyTheReadersAddsNoButton)
{
    auto n = mrt::New<Notification>(mrt::Str("Head"), mrt::Str("Body"));
    ASSERT_EQ(n->buttonText->Count(), 1);
    EXPECT_EQ(S((*n->buttonText)[0]), S(Key(Notification::kDefaultButtonKey)));
    EXPECT_EQ(n->type, Game::NotificationType::General);
    EXPECT_TRUE(n->isFirstPage);
    EXPECT_EQ(S(n->caption), "");
    EXPECT_EQ(n->effects->Count(), 0);
    EXPECT_EQ(S(mrt::New<Notification>(mrt::Str("Only"))->text), "");
    auto timed = mrt::New<Notification>(mrt::Str("h"), mrt::Str("t"), mrt::Str("go"), 2.5);
    EXPECT_EQ(timed->delay, 2.5);
    EXPECT_EQ(S(timed->GetFirstButtonText()), "go");

    auto bare = mrt::New<Notification>();
    EXPECT_FALSE(bare->buttonText);
    EXPECT_TRUE(bare->effects);
    EXPECT_FALSE(bare->GetFirstButtonText());
    EXPECT_EQ(bare->EnsureButton()->buttonText->Count(), 1);

    const mrt::MethodInfo* ctor = mrt::TypeOf<Notification>::Get()->FindMethod(".ctor", 0);
    ASSERT_NE(ctor, nullptr);
    auto obsolete = ctor->GetAttribute<mrt::ObsoleteAttribute>();
    ASSERT_TRUE(obsolete);
    EXPECT_EQ(S(obsolete->Message),
              "Users must not use this constructor. The behaviour of this constructor had to be changed in order to make serialization "
              "of buttonText work properly. Use Notification('') instead when you need an empty default Notification object.");
}

TEST_F(NotificationTest, ExpandSplitsIntoLinkedCopiesKeepingTheDecisionOnTheLastPage)
{
    auto n = mrt::New<Notification>(mrt::Str("H"), mrt::Str("one" + Sep() + "two" + Sep() + "three"));
    n->eventId = mrt::Str("ev");
    n->choices = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("yes"), mrt::Str("no")});
    n->buttonText = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("b1"), mrt::Str("b2")});
    n->rightToLeft = true;
    n->type = Game::NotificationType::PlatformNews;
    n->AddCashEffect(mrt::Str("gift"), 50);

    mrt::Ref<Notification::Pages> pages = n->Expand();
    ASSERT_EQ(pages->Count(), 3);
    const char* texts[3] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i)
    {
        const auto& p = (*pages)[i];
        EXPECT_NE(p.Get(), n.Get());
        EXPECT_EQ(S(p->text), texts[i]);
        EXPECT_EQ(p->isFirstPage, i == 0);
        EXPECT_EQ(p->next.Get(), i < 2 ? (*pages)[i + 1].Get() : nullptr);
        EXPECT_EQ(p->eventId != nullptr, i == 2);
        EXPECT_EQ(p->choices != nullptr, i == 2);
        EXPECT_TRUE(p->rightToLeft);
        EXPECT_EQ(p->type, Game::NotificationType::PlatformNews);
        EXPECT_EQ(p->effects->Count(), 1) << "every page is a full copy";
    }
    ASSERT_EQ((*pages)[0]->buttonText->Count(), 1);
    EXPECT_EQ(S((*(*pages)[1]->buttonText)[0]), "b2");
    EXPECT_EQ((*pages)[2]->buttonText->Count(), 2) << "the third page keeps the copied list";
    EXPECT_EQ(S(n->text), "one" + Sep() + "two" + Sep() + "three") << "the original is unchanged";
    EXPECT_FALSE(n->next);

    auto single = mrt::New<Notification>(mrt::Str("H"), mrt::Str("plain"));
    mrt::Ref<Notification::Pages> one = single->Expand();
    ASSERT_EQ(one->Count(), 1);
    EXPECT_EQ((*one)[0].Get(), single.Get());

    auto trailing = mrt::New<Notification>(mrt::Str("H"), mrt::Str("end" + Sep()));
    mrt::Ref<Notification::Pages> two = trailing->Expand();
    ASSERT_EQ(two->Count(), 2);
    EXPECT_EQ(S((*two)[1]->text), "");
    EXPECT_EQ((*two)[1]->buttonText->Count(), 1) << "EnsureButton on every page";
}

TEST_F(NotificationTest, StyleAndCategoryFollowTheTypeTable)
{
    for (auto [type, style] : {std::pair{0, 0}, {23, 0}, {-1, 0}, {8, 6}, {13, 5}, {1, 1}, {11, 3}, {22, 1}})
        EXPECT_EQ(Notification::GetStyleIndex(type), style) << type;
    auto n = mrt::New<Notification>(mrt::Str("h"));
    n->type = Game::NotificationType::PlatformNews;
    EXPECT_EQ(n->GetCategory(), 1);
    n->choices = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("a"), mrt::Str("b")});
    EXPECT_EQ(n->GetCategory(), 7);
    EXPECT_EQ(n->GetLastChoiceIndex(), 1);
    n->category = 4;
    EXPECT_EQ(n->GetCategory(), 4);
}

TEST_F(NotificationTest, EffectsChangeTheCompanyAndFlagsFollowTheirIndex)
{
    auto news = mrt::New<CountingNews>();
    Game::AppRoot::Get()->messageCatalog = news;
    auto c = mrt::New<Game::Company>();
    c->audience = 100;
    auto n = mrt::New<Notification>(mrt::Str("h"));
    n->AddAudienceEffect(2.5);
    n->AddAudienceEffect(-0.5);
    n->AddAudienceEffect(3.5);
    n->AddCashEffect(mrt::Str("prize"), 10);
    n->AddProjectBonusEffect(5);
    c->progress->clearableEntry = 9;
    n->AddFlagEffect(Key(Notification::kFlagNames[0]), true);
    n->AddFlagEffect(Key(Notification::kFlagNames[11]), false);
    n->AddFlagEffect(Key(Notification::kFlagNames[11]), true);
    n->AddFlagEffect(Key(Notification::kFlagNames[6]), true);
    n->ApplyEffects(c);
    EXPECT_EQ(c->pendingAudienceChange, 2 + 0 + 4);
    EXPECT_EQ(c->cash, 10);
    EXPECT_EQ(c->cashLog->Count(), 1);
    EXPECT_EQ(c->progress->clearableEntry, 0) << "index 0 clears even when enabled";
    EXPECT_EQ(news->scheduled, 1) << "the follow-up news once";
    EXPECT_TRUE(c->progress->followUpNewsScheduled);
    EXPECT_TRUE(c->progress->D33Open);
    EXPECT_EQ(n->effects->Count(), 9) << "entries stay after applying";

    TakeLog();
    Notification::SetCompanyFlag(c->progress, mrt::Str("no-such-flag"), true);
    int errors = 0;
    for (const std::string& line : TakeLog())
        errors += line.find(Notification::kUnknownFlagError) != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(NotificationTest, AnUnknownEffectKindLeavesTheCompanyUntouchedOrIsSkipped)
{
    auto c = mrt::New<Game::Company>();
    auto n = mrt::New<Notification>(mrt::Str("h"));
    n->AddCashEffect(mrt::Str("first"), 100);
    auto odd = mrt::New<Notification::NotificationEffect>();
    odd->kind = mrt::Str("from-a-newer-version");
    odd->data = mrt::New<Notification::NotificationEffectData>();
    n->effects->Add(odd);
    n->AddCashEffect(nullptr, 1);

    ASSERT_TRUE(Game::AppRoot::Get()->logger->DebugEnabled) << "the shipped setup is strict";
    EXPECT_THROW(n->ApplyEffects(c), mrt::InvalidOperationException::Throwable);
    EXPECT_EQ(c->cash, 0) << "nothing was applied before the refusal";
    EXPECT_EQ(c->cashLog->Count(), 0);

    Game::AppRoot::Get()->logger->DebugEnabled = false;
    n->ApplyEffects(c);
    EXPECT_EQ(c->cash, 101);
}

TEST_F(NotificationTest, AListRoundTripsThroughJsonWithOneButtonEach)
{
    auto a = mrt::New<Notification>(mrt::Str("A"), mrt::Str("x"));
    a->AddCashEffect(mrt::Str("c"), std::numeric_limits<double>::quiet_NaN());
    a->attachment = mrt::New<Game::NotificationAttachment>();
    a->attachment->value = 1;
    a->next = mrt::New<Notification>(mrt::Str("not saved"));
    auto b = mrt::New<Notification>(mrt::Str("B"));
    b->delay = 0.1;
    auto list = Game::Company::Notifications::From({a, b});

    jsonser::JsonSerializer s;
    const std::string text = s.Serialize(list);
    EXPECT_EQ(text.rfind(R"([{"tag":null,"header":"A","text":"x","buttonText":[")", 0), 0u) << text;
    EXPECT_EQ(text.find("\"next\""), std::string::npos);
    EXPECT_NE(text.find(R"("amount":"NaN")"), std::string::npos);
    EXPECT_NE(text.find(R"("attachment":{"value":1})"), std::string::npos);
    EXPECT_NE(text.find(R"("delay":0.1)"), std::string::npos);

    auto back = mrt::Cast<Game::Company::Notifications>(s.Deserialize(text, mrt::TypeOf<Game::Company::Notifications>::Get()));
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ((*back)[0]->buttonText->Count(), 1) << "one entry, not two";
    EXPECT_EQ((*back)[0]->effects->Count(), 1);
    EXPECT_TRUE(std::isnan((*(*back)[0]->effects)[0]->data->amount));
    EXPECT_TRUE((*back)[0]->attachment->value == 1);
    EXPECT_EQ(s.Serialize(back), text);
}

}  // namespace NotificationTestsFile
