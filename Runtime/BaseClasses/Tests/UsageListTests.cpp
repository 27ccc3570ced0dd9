/*
 * These tests drive the two-sided bookkeeping of UsageList and UsageLink through moves, clearing,
 * destruction in either order, reserving and broadcasts. ExpectConsistent follows each entry to
 * its counterpart and back, which catches an index that a removal failed to patch. All owners are
 * null, so the broadcast test supplies its own delivery and finds the receiver by the
 * counterpart's address.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/UsageList.h"

// Named, not anonymous: the test program may be built as one unit.
namespace usage_list_tests
{
// Both sides of every entry agree: a link entry names a link that points
// back at this list and position; a list entry names the entry pointing back.
void ExpectConsistent(const UsageList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const UsageList::Entry& e = list[i];
        // The index also tells the type of the counterpart, so it must be tested before either
        // cast.
        if (e.counterpartIndex == -1)
        {
            const UsageLink& link = static_cast<const UsageLink&>(*e.counterpart);
            EXPECT_EQ(link.GetList(), &list) << i;
            EXPECT_EQ(link.GetIndex(), (int32_t)i) << i;
        }
        else
        {
            const UsageList& other = static_cast<const UsageList&>(*e.counterpart);
            // An assertion that returns, since the next two lines would index past the end of the
            // other list.
            ASSERT_LT((size_t)e.counterpartIndex, other.size()) << i;
            EXPECT_EQ(other[(size_t)e.counterpartIndex].counterpart, &list) << i;
            EXPECT_EQ(other[(size_t)e.counterpartIndex].counterpartIndex, (int32_t)i) << i;
        }
    }
}

TEST(UsageList, LinksMoveBetweenListsAndPatchTheMovedEntry)
{
    UsageList a(nullptr), b(nullptr);
    UsageLink x(nullptr), y(nullptr), z(nullptr);
    a.AddLink(x);
    a.AddLink(y);
    a.AddLink(z);
    b.AddLink(x);  // a's last entry (z) takes x's place
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(z.GetIndex(), 0);
    EXPECT_EQ(x.GetList(), &b);
    EXPECT_EQ(x.GetIndex(), 0);
    ExpectConsistent(a);
    ExpectConsistent(b);
    // Removing the last entry patches nothing.
    y.Unlink();
    EXPECT_EQ(z.GetIndex(), 0);
    EXPECT_EQ(a.size(), 1u);
    y.Unlink();
    EXPECT_EQ(y.GetIndex(), -1);
    EXPECT_EQ(a.size(), 1u) << "a detached link unlinks nothing";
}

TEST(UsageList, ClearingAListJoinedThreeWaysLeavesTheOthersConsistent)
{
    UsageList hub(nullptr), p(nullptr), q(nullptr), r(nullptr);
    UsageLink onHub(nullptr), onP(nullptr);
    UsageList::LinkLists(p, q);
    UsageList::LinkLists(hub, p);
    hub.AddLink(onHub);
    UsageList::LinkLists(q, hub);
    UsageList::LinkLists(hub, r);
    // The hub now holds p, onHub, q, r, r at positions 0 to 4, and r's two entries point back at 3
    // and 4. Clearing removes r's entry 0 first, which moves the other one down and patches hub
    // entry 4 while the hub is still being walked.
    UsageList::LinkLists(hub, r);  // joined twice: two pairs
    p.AddLink(onP);
    for (const UsageList* l : {&hub, &p, &q, &r})
        ExpectConsistent(*l);
    EXPECT_EQ(r.size(), 2u);
    hub.Clear();
    EXPECT_EQ(hub.size(), 0u);
    EXPECT_EQ(hub.capacity(), 0u);
    EXPECT_EQ(onHub.GetIndex(), -1);
    EXPECT_EQ(onHub.GetList(), nullptr);
    EXPECT_EQ(p.size(), 2u);  // q and onP remain
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(r.size(), 0u);
    for (const UsageList* l : {&p, &q, &r})
        ExpectConsistent(*l);
    // It was third in p, at 2, and moved to 1 when the hub's entry there was removed.
    EXPECT_EQ(onP.GetIndex(), 1);
}

TEST(UsageList, EitherSideMayGoFirst)
{
    for (bool listFirst : {true, false})
    {
        SCOPED_TRACE(listFirst ? "list destroyed first" : "link destroyed first");
        auto list = std::make_unique<UsageList>(nullptr);
        auto other = std::make_unique<UsageList>(nullptr);
        auto link = std::make_unique<UsageLink>(nullptr);
        list->AddLink(*link);
        UsageList::LinkLists(*list, *other);
        if (listFirst)
        {
            list.reset();
            // The list's destructor has already detached the link, so the link's own destructor
            // below does not touch the freed list.
            EXPECT_EQ(link->GetList(), nullptr);
            EXPECT_EQ(other->size(), 0u);
            link.reset();
        }
        else
        {
            // The entry for other moves from 1 to 0 here. Destroying other next works only if its
            // back index was patched to match.
            link.reset();
            EXPECT_EQ(list->size(), 1u);
            other.reset();
            EXPECT_EQ(list->size(), 0u);
        }
    }
}

TEST(UsageList, ReserveSetsTheCapacityExactly)
{
    UsageList list(nullptr);
    UsageLink a(nullptr);
    list.AddLink(a);
    list.Reserve(5);
    EXPECT_EQ(list.capacity(), 5u);
    EXPECT_EQ(list.size(), 1u);
    // A smaller request never shrinks the storage.
    list.Reserve(3);
    EXPECT_EQ(list.capacity(), 5u);
    // Links hold the list and a position, not the address of an entry, so they survive the
    // reallocation.
    ExpectConsistent(list);
}

// Receivers that count what they hear and may detach themselves.
struct Receiver
{
    UsageLink link{nullptr};
    int heard = 0;
    bool leaves = false;
};

// Keyed by the base address, which is what a delivery is handed.
typedef std::map<const UsageSide*, Receiver*> ReceiverMap;

void Hear(UsageSide& side, const MessageIdentifier&, void* userData)
{
    // Every side in the list must be in the map: operator[] would insert a null receiver for an
    // unknown one, and the next line would dereference it.
    Receiver* r = (*static_cast<ReceiverMap*>(userData))[&side];
    ++r->heard;
    if (r->leaves)
        r->link.Unlink();
}

TEST(UsageList, BroadcastReachesEveryReceiverOnceWhileTheyLeave)
{
    // In the fourth pattern receivers 4 and 3 leave from the end, 2 stays, and 1 leaves so that 2,
    // already served, drops into its place. Receiver 0 is heard last and two remain.
    const std::vector<std::vector<bool>> patterns = {
        {}, {false, false, false}, {true, true, true, true}, {false, true, false, true, true}, {true, false, false},
    };
    for (const std::vector<bool>& leaves : patterns)
    {
        UsageList list(nullptr);
        std::vector<std::unique_ptr<Receiver>> receivers;
        ReceiverMap map;
        for (bool l : leaves)
        {
            // Held by pointer because a UsageLink cannot be copied and the list and the map keep
            // its address while the vector grows.
            receivers.push_back(std::make_unique<Receiver>());
            receivers.back()->leaves = l;
            list.AddLink(receivers.back()->link);
            map[&receivers.back()->link] = receivers.back().get();
        }
        list.NotifyAll(kMsgOnDidModifyMotion, &Hear, &map);
        size_t stay = 0;
        for (const auto& r : receivers)
        {
            EXPECT_EQ(r->heard, 1);
            stay += r->leaves ? 0 : 1;
        }
        EXPECT_EQ(list.size(), stay);
        ExpectConsistent(list);
    }
    // Owners of null are passed over by the engine's own delivery.
    UsageList list(nullptr);
    UsageLink link(nullptr);
    list.AddLink(link);
    list.NotifyAll(kMsgOnDidDeleteMotion);
    EXPECT_EQ(list.size(), 1u);
}
} // namespace usage_list_tests
