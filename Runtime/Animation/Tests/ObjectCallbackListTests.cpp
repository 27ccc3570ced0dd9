#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/ObjectCallbackList.h"

namespace object_callback_list_tests
{
// A dependant that records what it was told, and may release a registration
// (its own or another's) from inside the callback.
struct Dependant
{
    int id = 0;
    std::vector<std::pair<int, int32_t>>* log = nullptr;
    ObjectCallbackRegistration registration;
    ObjectCallbackRegistration* releaseWhenTold = nullptr;

    static void Told(void* userData, int32_t argument)
    {
        Dependant& self = *static_cast<Dependant*>(userData);
        self.log->emplace_back(self.id, argument);
        if (self.releaseWhenTold != nullptr)
            self.releaseWhenTold->Release();
    }
};

struct ObjectCallbackListTest : ::testing::Test
{
    ObjectCallbackList list;
    std::vector<std::pair<int, int32_t>> log;
    Dependant dependants[4];

    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
        {
            dependants[i].id = i;
            dependants[i].log = &log;
            list.Register(dependants[i].registration, &dependants[i], &Dependant::Told);
        }
    }
};
} // namespace object_callback_list_tests

using namespace object_callback_list_tests;

TEST_F(ObjectCallbackListTest, ReleasingDuringNotifyNeitherSkipsNorRepeats)
{
    // 1 leaves when told, 2 throws out 3 (which is told anyway: the round
    // runs over the list as it was).
    dependants[1].releaseWhenTold = &dependants[1].registration;
    dependants[2].releaseWhenTold = &dependants[3].registration;
    list.NotifyAll(0);
    EXPECT_EQ(log, (std::vector<std::pair<int, int32_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));

    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetRegistration(0), &dependants[0].registration);
    EXPECT_EQ(list.GetRegistration(1), &dependants[2].registration);
    log.clear();
    dependants[2].releaseWhenTold = nullptr;
    list.NotifyAll(0);
    EXPECT_EQ(log, (std::vector<std::pair<int, int32_t>>{{0, 0}, {2, 0}}));
}

TEST_F(ObjectCallbackListTest, DetachAllTellsOnceAndLeavesEveryRecordCleared)
{
    // A release from inside the detach round finds the list already empty.
    dependants[0].releaseWhenTold = &dependants[3].registration;
    list.NotifyAndDetachAll();
    EXPECT_EQ(log, (std::vector<std::pair<int, int32_t>>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(list.GetCount(), 0u);
    for (Dependant& dependant : dependants)
    {
        EXPECT_EQ(dependant.registration.owner, nullptr);
        EXPECT_EQ(dependant.registration.userData, nullptr);
        EXPECT_EQ(dependant.registration.callback, nullptr);
        dependant.registration.Release();
    }
    log.clear();
    list.NotifyAll(0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectCallbackListTest, AssignmentMovesRegistrationsAndIgnoresEqualRecords)
{
    // From itself, and from a record of the same owner and user data (even
    // with another callback): nothing changes, nothing is listed twice.
    ObjectCallbackRegistration& first = dependants[0].registration;
    first.Assign(first);
    ObjectCallbackRegistration equal = first;
    equal.callback = nullptr;
    first.Assign(equal);
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(first.callback, &Dependant::Told);

    // A record taking another list's registration leaves its own list and
    // joins the other at the end.
    ObjectCallbackList other;
    Dependant stranger;
    stranger.id = 9;
    stranger.log = &log;
    other.Register(stranger.registration, &stranger, &Dependant::Told);
    first.Assign(stranger.registration);
    EXPECT_EQ(list.GetCount(), 3u);
    ASSERT_EQ(other.GetCount(), 2u);
    EXPECT_EQ(other.GetRegistration(1), &first);
    other.NotifyAll(7);
    EXPECT_EQ(log, (std::vector<std::pair<int, int32_t>>{{9, 7}, {9, 7}}));
    first.Release();
    stranger.registration.Release();
    EXPECT_EQ(other.GetCount(), 0u);
}
