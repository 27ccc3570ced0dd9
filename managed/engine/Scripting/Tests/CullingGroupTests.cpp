#include "managed/engine/Scripting/CullingGroup.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CullingGroupTestsFile
{

using VezozEngine::CullingGroup;
using VezozEngine::CullingGroupEvent;

namespace
{
    class CullingGroupEvents : public EngineTest::EngineFixture
    {
    protected:
        CullingGroupEvent events[2] = {{3, 0, 1, {0, 0}}, {7, 1, 0, {0, 0}}};
        mrt::Ref<CullingGroup> group = mrt::New<CullingGroup>();
        std::vector<int32_t> delivered;
    };
}

TEST_F(CullingGroupEvents, EachEventReachesTheCallbackInOrder)
{
    std::vector<int32_t>* sink = &delivered;
    group->set_onStateChanged(CullingGroup::StateChanged::FromCallable([sink](CullingGroupEvent e) { sink->push_back(e.m_Index); }));
    CullingGroup::SendEvents(group, events, 2);
    EXPECT_EQ(delivered, (std::vector<int32_t>{3, 7}));
}

TEST_F(CullingGroupEvents, NoCountOrNoCallbackCallsNothing)
{
    std::vector<int32_t>* sink = &delivered;
    CullingGroup::SendEvents(group, events, 2);
    group->set_onStateChanged(CullingGroup::StateChanged::FromCallable([sink](CullingGroupEvent e) { sink->push_back(e.m_Index); }));
    CullingGroup::SendEvents(group, events, 0);
    CullingGroup::SendEvents(group, nullptr, -1);
    EXPECT_TRUE(delivered.empty());
    EXPECT_THROW(CullingGroup::SendEvents(nullptr, events, 0), mrt::NullReferenceException::Throwable);
}

TEST_F(CullingGroupEvents, ACallbackThatClearsItselfStopsTheBatchWithANullReference)
{
    CullingGroup* raw = group.Get();
    std::vector<int32_t>* sink = &delivered;
    group->set_onStateChanged(CullingGroup::StateChanged::FromCallable([raw, sink](CullingGroupEvent e) {
        sink->push_back(e.m_Index);
        raw->set_onStateChanged(nullptr);
    }));
    EXPECT_THROW(CullingGroup::SendEvents(group, events, 2), mrt::NullReferenceException::Throwable);
    EXPECT_EQ(delivered, (std::vector<int32_t>{3})) << "the second event is not delivered";
}

}  // namespace CullingGroupTestsFile
