#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Layout/Tests/LayoutTestSupport.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace LayoutRebuilderTestsFile
{
using namespace LayoutTest;
namespace UI = VezozEngine::UI;
using UI::CanvasUpdateRegistry;
using UI::LayoutRebuilder;

class Rebuilds : public LayoutTest::Fixture
{
protected:
    static int32_t Queued() { return CanvasUpdateRegistry::get_instance()->LayoutQueueCount(); }
    // The controller calls of the next frame's layout part.
    std::vector<std::string> LayoutCalls()
    {
        EngineTest::TakeCalls();
        PumpFrame();
        return EngineTest::TakeCalls();
    }
};

TEST_F(Rebuilds, TheRootIsTheTopOfTheChainOfEnabledGroups)
{
    mrt::Ref<VE::RectTransform> grand = NewRect("Grand", canvas->get_transform());
    mrt::Ref<VE::RectTransform> parent = NewRect("Parent", grand);
    mrt::Ref<VE::RectTransform> rect = NewRect("Rect", parent);
    PumpFrame();

    // No controller on the rect and no group above: nothing is queued.
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    EXPECT_EQ(Queued(), 0);

    // An enabled group on the parent only: the parent is the root, queued
    // though the rect has no controller.
    mrt::Ref<Group> group = Add<Group>(parent);
    EngineTest::TakeCalls();
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(LayoutCalls(), (std::vector<std::string>{"Parent.Group.SetH", "Parent.Group.SetV"}));

    // A disabled group ends the walk at once: the rect needs its own controller.
    group->set_enabled(false);
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    EXPECT_EQ(Queued(), 0);
    Add<Controller>(rect);
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(LayoutCalls(), (std::vector<std::string>{"Rect.SetH", "Rect.SetV"}));
}

TEST_F(Rebuilds, MarkingARootTwiceQueuesOneRecordAndPoolsTheOther)
{
    mrt::Ref<VE::RectTransform> rect = NewRect("Rect", canvas->get_transform());
    Add<Controller>(rect);
    PumpFrame();
    const int32_t before = LayoutRebuilder::PoolCountAll();
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(LayoutRebuilder::PoolCountAll() - LayoutRebuilder::PoolCountInactive(), 1) << "one record out, the other back";
    EXPECT_LE(LayoutRebuilder::PoolCountAll(), before + 2);
    EXPECT_EQ(LayoutCalls(), (std::vector<std::string>{"Rect.SetH", "Rect.SetV"}));
    EXPECT_EQ(LayoutRebuilder::PoolCountInactive(), LayoutRebuilder::PoolCountAll()) << "the frame gave the record back";
}

TEST_F(Rebuilds, FourPassesPruneSubtreesAndApplySelfControllersFirst)
{
    // Root: group then self controller (in that component order) and an element.
    mrt::Ref<VE::RectTransform> root = NewRect("Root", canvas->get_transform());
    Add<Group>(root);
    Add<SelfController>(root);
    Add<Element>(root);
    // A: element and controller; its child GA an element only.
    mrt::Ref<VE::RectTransform> a = NewRect("A", root);
    Add<Element>(a);
    Add<Controller>(a);
    Add<Element>(NewRect("GA", a));
    // B: nothing, so nothing below it is asked, though GB could answer.
    mrt::Ref<VE::RectTransform> b = NewRect("B", root);
    mrt::Ref<VE::RectTransform> gb = NewRect("GB", b);
    Add<Element>(gb);
    Add<Controller>(gb);
    // C: only a disabled element and a disabled controller.
    mrt::Ref<VE::RectTransform> c = NewRect("C", root);
    Add<Element>(c)->set_enabled(false);
    Add<Controller>(c)->set_enabled(false);
    Add<Element>(NewRect("GC", c));
    PumpFrame();
    EngineTest::TakeCalls();

    const int32_t idle = LayoutRebuilder::PoolCountInactive();
    LayoutRebuilder::ForceRebuildLayoutImmediate(root);
    EXPECT_EQ(EngineTest::TakeCalls(),
              (std::vector<std::string>{"GA.CalcH", "A.CalcH", "Root.CalcH", "Root.Self.SetH", "Root.Group.SetH", "A.SetH", "GA.CalcV", "A.CalcV",
                                        "Root.CalcV", "Root.Self.SetV", "Root.Group.SetV", "A.SetV"}));
    EXPECT_EQ(LayoutRebuilder::PoolCountInactive(), std::max(idle, 1)) << "the record went back";
    EXPECT_EQ(Queued(), 0);
}

TEST_F(Rebuilds, TheReapplyEventMarksTheRectsLayout)
{
    mrt::Ref<VE::RectTransform> rect = NewRect("Rect", canvas->get_transform());
    Add<Controller>(rect);
    PumpFrame();
    EXPECT_EQ(Queued(), 0);
    // The handler is subscribed when the class is first used.
    LayoutRebuilder::PoolCountAll();
    VE::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(Queued(), 1);
}

TEST_F(Rebuilds, StrippingRemovesOnlyDisabledBehaviours)
{
    mrt::Ref<VE::RectTransform> rect = NewRect("Rect", canvas->get_transform());
    Add<Element>(rect);
    Add<Element>(rect)->set_enabled(false);
    Add<Controller>(rect);
    auto list = UI::ListPool<mrt::Ref<VE::Component>>::Get();
    rect->GetComponents<VE::Component>(list);
    const int32_t all = list->Count();
    LayoutRebuilder::StripDisabledBehavioursFromList(list);
    EXPECT_EQ(list->Count(), all - 1) << "the rect transform is no behaviour and stays";
    UI::ListPool<mrt::Ref<VE::Component>>::Release(list);
}
}
