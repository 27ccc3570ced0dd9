/*
 * Follows notifications from a company's schedule and from two sources into its queue. Each test
 * fills the schedule or the sources, runs one collection, and reads the queue back as a single
 * string so that order and content are checked together. Notifications leave the schedule when
 * their delay has run out and stay there otherwise. The two sources are stubs that also count how
 * often they were asked.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/messages/Notification.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace NotificationCollectionTestsFile
{

using Game::Notification;
using Game::NotificationCollection;

namespace
{
    // Hands out its list once, as the catalogue and the event check do.
    class FixedSource final : public Game::IDueNotificationSource
    {
        MRT_CLASS(FixedSource, Game::IDueNotificationSource)
    public:
        FixedSource() : due(mrt::New<mrt::List<mrt::Ref<Notification>>>()) {}
        mrt::Ref<mrt::List<mrt::Ref<Notification>>> CollectDue(Game::Company*) override
        {
            ++asked;
            // The filled list goes to the caller and a new, empty one takes its place. Without the
            // swap the next collection would receive the same notifications again.
            auto out = due;
            due = mrt::New<mrt::List<mrt::Ref<Notification>>>();
            return out;
        }
        mrt::Ref<mrt::List<mrt::Ref<Notification>>> due;
        int asked = 0;
    };

    class NotificationCollectionTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("NotificationCollectionTests.dll", [](mrt::Assembly& a) {
                a.Register<FixedSource>("Test", "FixedSource");
            });
            // Company, lists and sources are new for each test, so the counts of requests start at
            // 0.
            company = mrt::New<Game::Company>();
            company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
            company->notificationQueue = mrt::New<Game::Company::Notifications>();
            catalog = mrt::New<FixedSource>();
            events = mrt::New<FixedSource>();
        }
        static mrt::Ref<Notification> Note(const char* text, double delay)
        {
            auto n = mrt::New<Notification>(mrt::Str("h"), mrt::Str(text));
            n->delay = delay;
            return n;
        }
        void Collect() { NotificationCollection::CollectDueNotifications(*company, catalog.Get(), events.Get()); }
        // Joins the texts in queue order, for example "A|B", so one comparison shows a wrong
        // order, a missing entry or an extra one.
        std::string QueueTexts() const
        {
            std::string s;
            for (const auto& n : *company->notificationQueue)
                s += (s.empty() ? "" : "|") + n->text->ToUtf8();
            return s;
        }
        mrt::Ref<Game::Company> company;
        mrt::Ref<FixedSource> catalog;
        mrt::Ref<FixedSource> events;
    };
}

TEST_F(NotificationCollectionTest, DueNotificationsReachTheQueueInScheduleOrderAndOthersStay)
{
    // With nothing scheduled and both sources empty, a collection changes nothing, but it does
    // count as the first request to each source.
    Collect();
    EXPECT_EQ(company->scheduledNotifications->Count(), 0);
    EXPECT_EQ(company->notificationQueue->Count(), 0);

    auto later = Note("later", 0.05);
    company->scheduledNotifications->Add(Note("A", 0.0));
    company->scheduledNotifications->Add(later);
    // A delay below 0 is due just like a delay of 0.
    company->scheduledNotifications->Add(Note("B", -1));
    // Each ordered comparison with NaN is false, so this one stays as long as the due check asks
    // whether the delay is at most 0. A check turned round to "not greater than 0" would release
    // it.
    auto never = Note("nan", std::nan(""));
    company->scheduledNotifications->Add(never);
    catalog->due->Add(Note("catalog", 0.0));
    events->due->Add(Note("event", 0.0));
    Collect();
    // Due entries of the schedule come first in their own order, then the catalogue's, then the
    // events'. The entry "later", which stood between A and B, does not hold B back.
    EXPECT_EQ(QueueTexts(), "A|B|catalog|event") << "delay 0 from the sources arrives in the same call";
    ASSERT_EQ(company->scheduledNotifications->Count(), 2);
    // The two that stay are the same objects as before and keep their order.
    EXPECT_EQ((*company->scheduledNotifications)[0].Get(), later.Get());
    EXPECT_EQ((*company->scheduledNotifications)[1].Get(), never.Get());
    EXPECT_EQ(catalog->asked, 2);
    EXPECT_EQ(events->asked, 2);

    // Changing the delay on the scheduled object is enough to make it due; the NaN entry is then
    // the one left.
    later->delay = 0;
    Collect();
    EXPECT_EQ(QueueTexts(), "A|B|catalog|event|later");
    EXPECT_EQ(company->scheduledNotifications->Count(), 1);
}

TEST_F(NotificationCollectionTest, AThreePageNotificationAddsThreePagesAndLeavesTheScheduleOnce)
{
    // The marker "[page]" splits one text into three queue entries, while the schedule loses a
    // single entry. The notification after it has to wait behind all three pages and must not be
    // skipped by the removal.
    auto paged = Note("one[page]two[page]three", 0);
    company->scheduledNotifications->Add(paged);
    company->scheduledNotifications->Add(Note("after", 0));
    Collect();
    EXPECT_EQ(QueueTexts(), "one|two|three|after");
    EXPECT_EQ(company->scheduledNotifications->Count(), 0);

    // The same notification scheduled twice leaves once per occurrence.
    auto twice = Note("twice", 0);
    // Both slots hold the same object, so removal must take out one slot for each delivery.
    // Dropping both at once would lose the second delivery, and leaving one behind would deliver
    // it again later.
    company->scheduledNotifications->Add(twice);
    company->scheduledNotifications->Add(twice);
    company->notificationQueue->Clear();
    Collect();
    EXPECT_EQ(QueueTexts(), "twice|twice");
    EXPECT_EQ(company->scheduledNotifications->Count(), 0);
}

}  // namespace NotificationCollectionTestsFile
