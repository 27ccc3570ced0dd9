#include <gtest/gtest.h>

#include "game/rules/Tests/RulesTestSupport.h"
#include "game/model/messages/Notification.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace EventDispatchTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;

namespace
{
    // A group whose events record the answers they are given.
    class RecordingGroup final : public Game::IEventSource
    {
        MRT_CLASS(RecordingGroup, Game::IEventSource)
    public:
        mrt::Ref<mrt::List<mrt::Ref<Game::GameEvent>>> GetEvents() override { return events; }
        void Add(const char* id, bool answers = true)
        {
            auto e = mrt::New<Game::GameEvent>();
            e->Id = S(id);
            if (answers)
                e->OnChoice = [this, id](const mrt::Ref<Game::EventChoice>& a) {
                    received.push_back(std::string(id) + ":" + std::to_string(a->OptionIndex) + "/" + (a->AutoChosen ? "auto" : "chosen"));
                };
            events->Add(e);
        }
        mrt::Ref<mrt::List<mrt::Ref<Game::GameEvent>>> events = mrt::New<mrt::List<mrt::Ref<Game::GameEvent>>>();
        std::vector<std::string> received;
    };

    class EventDispatchTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            TestClasses::Register("EventDispatchTests.dll", [](mrt::Assembly& a) { a.Register<RecordingGroup>("FlowTest", "RecordingGroup"); });
        }
        static mrt::Ref<Game::Notification> Paying(double amount, const char* eventId)
        {
            auto n = mrt::New<Game::Notification>(S("header"));
            n->AddCashEffect(S("gift"), amount);
            n->eventId = eventId ? S(eventId) : nullptr;
            return n;
        }
    };
}

TEST_F(EventDispatchTest, WithoutAnEventIdOnlyTheEffectsApply)
{
    RulesWorld w;
    auto group = mrt::New<RecordingGroup>();
    group->Add("");
    w.rules->RegisterEvent(group);
    const double cash = w.company->cash;
    w.rules->ApplyNotificationAnswer(Paying(500, nullptr), 1, 0);
    w.rules->ApplyNotificationAnswer(Paying(250, ""), 1, 0);
    EXPECT_EQ(w.company->cash, cash + 750);
    EXPECT_TRUE(group->received.empty());
}

TEST_F(EventDispatchTest, OnlyTheFirstRegisteredGroupHoldingTheIdIsAnswered)
{
    RulesWorld w;
    auto first = mrt::New<RecordingGroup>();
    auto second = mrt::New<RecordingGroup>();
    auto other = mrt::New<RecordingGroup>();
    other->Add("unrelated");
    first->Add("offer");
    second->Add("offer");
    for (auto g : {other, first, second})
        w.rules->RegisterEvent(g);
    w.rules->ApplyNotificationAnswer(Paying(0, "offer"), 2, 7);
    EXPECT_EQ(first->received, (std::vector<std::string>{"offer:2/auto"}));
    EXPECT_TRUE(second->received.empty());
    EXPECT_TRUE(other->received.empty());
}

TEST_F(EventDispatchTest, ClosingWithoutAChoiceAppliesTheEffectsOnly)
{
    RulesWorld w;
    auto group = mrt::New<RecordingGroup>();
    group->Add("offer");
    group->Add("silent", false);
    w.rules->RegisterEvent(group);
    const double cash = w.company->cash;
    w.rules->ApplyNotificationAnswer(Paying(100, "offer"), mrt::Nullable<int32_t>(), 0);
    EXPECT_EQ(w.company->cash, cash + 100);
    EXPECT_TRUE(group->received.empty());
    // An event without an answer action, and an id nobody holds, are left alone.
    EXPECT_NO_THROW(w.rules->DispatchEventAnswer(Paying(0, "silent"), 1, 0));
    EXPECT_NO_THROW(w.rules->DispatchEventAnswer(Paying(0, "nobody"), 1, 0));
}

// A message of three pages (each a copy carrying its effects) pays its cash
// and changes the audience once, when its last page is answered, and only
// that page answers the event.
TEST_F(EventDispatchTest, AMessageOfSeveralPagesTakesHoldOnceAtItsLastPage)
{
    RulesWorld w;
    auto group = mrt::New<RecordingGroup>();
    group->Add("deal");
    w.rules->RegisterEvent(group);
    w.company->audience = 3000;
    auto n = Paying(20000, "deal");
    n->text = S("first[page]second[page]third");
    n->AddAudienceEffect(-1500);
    const auto pages = n->Expand();
    ASSERT_EQ(pages->Count(), 3);
    const double cash = w.company->cash;
    for (int32_t i = 0; i < pages->Count(); ++i)
    {
        // As the dialog answers them: each page by its first button.
        w.rules->ApplyNotificationAnswer((*pages)[i], 0, 0);
        // Nothing takes hold before the last page.
        if (i + 1 < pages->Count())
        {
            EXPECT_EQ(w.company->cash, cash) << "page " << i;
        }
    }
    EXPECT_EQ(w.company->cash, cash + 20000);
    w.company->ApplyPendingAudienceChange();
    EXPECT_EQ(w.company->audience, 1500);
    EXPECT_EQ(group->received, (std::vector<std::string>{"deal:0/chosen"}));
}

}  // namespace EventDispatchTestsFile
