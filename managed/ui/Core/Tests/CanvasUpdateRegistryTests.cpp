/*
 * Checks the order in which the canvas update registry and the clipper registry call their members
 * during a frame. The test elements and clippers append a line to the shared call list whenever
 * they are called, and their hooks register, destroy or throw in the middle of a frame. A test
 * queues them, runs PumpFrame, and compares the list taken by TakeCalls with the exact sequence
 * expected. Messages the engine logs are gathered separately in log, which tests clear just before
 * the frame they examine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace CanvasUpdateRegistryTestsFile
{
using namespace UiTest;
namespace UI = VezozEngine::UI;
using UI::CanvasUpdate;
using UI::CanvasUpdateRegistry;

// Builds the same text that Recording writes, so A at the Prelayout stage gives A.Rebuild0. The
// number is the enum's value, so renumbering the stages changes the literal strings in the tests.
std::string Rebuilt(const std::string& name, CanvasUpdate stage) { return name + ".Rebuild" + std::to_string(static_cast<int>(stage)); }

// Records every call; a hook may run inside a rebuild.
template <class Base> class Recording : public Base, public UI::ICanvasElement
{
public:
    std::string name;
    mrt::Ref<VE::Transform> where;
    std::function<void(CanvasUpdate)> hook;
    bool destroyed = false;

    void Rebuild(CanvasUpdate stage) override
    {
        // Recorded before the hook runs, so a rebuild that throws still leaves its line, and calls
        // made by the hook come after it.
        EngineTest::Calls().push_back(Rebuilt(name, stage));
        if (hook)
            hook(stage);
    }
    mrt::Ref<VE::Transform> get_transform() override { return where; }
    void LayoutComplete() override { EngineTest::Calls().push_back(name + ".LayoutComplete"); }
    void GraphicUpdateComplete() override { EngineTest::Calls().push_back(name + ".GraphicUpdateComplete"); }
};

// A plain element: destroyed only when it says so.
class Element final : public Recording<mrt::Object>
{
    MRT_CLASS(Element, mrt::Object)
public:
    bool IsDestroyed() override { return destroyed; }
    static void Bind(mrt::ClassBuilder<Element>& c) { c.Implements<UI::ICanvasElement>(); }
};

// An element that is an engine object: destroying it takes it out of the stages.
class BehaviourElement final : public Recording<VE::MonoBehaviour>
{
    MRT_CLASS(BehaviourElement, VE::MonoBehaviour)
public:
    // Asks the engine whether the object is alive; the destroyed flag inherited from Recording
    // plays no part here.
    bool IsDestroyed() override { return !UI::Alive(mrt::RefTo(this)); }
    static void Bind(mrt::ClassBuilder<BehaviourElement>& c) { c.Implements<UI::ICanvasElement>(); }
};

// A clipper that records its call and then runs its hook, which may queue elements or throw.
class Clipper final : public mrt::Object, public UI::IClipper
{
    MRT_CLASS(Clipper, mrt::Object)
public:
    std::string name;
    std::function<void()> hook;
    void PerformClipping() override
    {
        EngineTest::Calls().push_back(name + ".Clip");
        if (hook)
            hook();
    }
    static void Bind(mrt::ClassBuilder<Clipper>& c) { c.Implements<UI::IClipper>(); }
};

void RegisterClasses(mrt::Assembly& a)
{
    a.Register<Element>("UiTest", "RegistryElement");
    a.Register<BehaviourElement>("UiTest", "RegistryBehaviourElement");
    a.Register<Clipper>("UiTest", "RegistryClipper");
}

class Registry : public UiTestWorld
{
protected:
    void SetUp() override
    {
        // Comes before the base SetUp, so the test classes are already handed over when that runs.
        RegisterTestClasses(&RegisterClasses);
        UiTestWorld::SetUp();
    }

    // A transform `depth` levels below a root.
    mrt::Ref<VE::Transform> AtDepth(int depth)
    {
        // Depth 0 returns the root itself and depth 3 returns Level3 under three parents. Each
        // call builds a chain of its own, so elements from different calls share no ancestor and
        // differ just in depth.
        mrt::Ref<VE::Transform> t = NewGameObject("Level0")->get_transform();
        for (int i = 1; i <= depth; ++i)
        {
            mrt::Ref<VE::Transform> child = NewGameObject(("Level" + std::to_string(i)).c_str())->get_transform();
            child->SetParent(t);
            t = child;
        }
        return t;
    }
    mrt::Ref<Element> NewElement(const char* name, int depth = 0)
    {
        // The element is a plain object and not a component; it merely points at a transform,
        // which gives it a depth for sorting.
        mrt::Ref<Element> e = mrt::New<Element>();
        e->name = name;
        e->where = AtDepth(depth);
        return e;
    }
    mrt::Ref<BehaviourElement> NewBehaviourElement(const char* name)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        mrt::Ref<BehaviourElement> e = go->AddComponent<BehaviourElement>();
        e->name = name;
        e->where = go->get_transform();
        return e;
    }
    // Converts to the interface reference for one call. The result is a temporary that ends with
    // the statement, so it does not keep the element alive in the test that expects it to be
    // freed.
    static mrt::Ref<UI::ICanvasElement> As(const mrt::Ref<UI::ICanvasElement>& e) { return e; }

    // The frame ends with empty queues, both flags down and the sample closed.
    void ExpectCleanAfterFrame()
    {
        mrt::Ref<CanvasUpdateRegistry> registry = CanvasUpdateRegistry::get_instance();
        EXPECT_EQ(registry->LayoutQueueCount(), 0);
        EXPECT_EQ(registry->GraphicQueueCount(), 0);
        EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
        EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
        // Compares begun with ended instead of expecting 1, so the check also holds after several
        // frames.
        EXPECT_EQ(SamplesBegun()[0], SamplesEnded()[0]);
    }
};

TEST_F(Registry, AnElementQueuedTwiceForLayoutIsRebuiltOncePerStageAndTheFrameOpensOneSample)
{
    mrt::Ref<Element> a = NewElement("A");
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(a));
    // The second registration reports false, and the sequence below shows one rebuild per stage,
    // not two.
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(a));
    PumpFrame();
    EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"A.Rebuild0", "A.Rebuild1", "A.Rebuild2", "A.LayoutComplete"}));
    EXPECT_EQ(SamplesBegun()[0], 1);
    EXPECT_EQ(SamplesEnded()[0], 1);
    ExpectCleanAfterFrame();
}

TEST_F(Registry, LayoutStagesVisitParentsBeforeChildren)
{
    // Queued as D3, D1, D2, which matches neither the expected order nor its reverse, so the test
    // passes only if the queue is sorted by depth.
    mrt::Ref<Element> deep = NewElement("D3", 3), top = NewElement("D1", 1), middle = NewElement("D2", 2);
    for (const mrt::Ref<Element>& e : {deep, top, middle})
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(e);
    PumpFrame();
    std::vector<std::string> expected;
    for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout})
        for (const char* name : {"D1", "D2", "D3"})
            expected.push_back(Rebuilt(name, stage));
    std::vector<std::string> calls = EngineTest::TakeCalls();
    // Three stages of three elements make nine rebuild lines; the cut drops the completion calls
    // that follow, which this test does not examine.
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected);
}

TEST_F(Registry, AnElementQueuedDuringTheLayoutStageRunsTheRemainingStagesUnsorted)
{
    mrt::Ref<Element> late = NewElement("Late", 0);
    // Late sits at depth 0 and Deep at depth 4, so a new sort would put Late first. Its place
    // after Deep in stage 2 shows that late arrivals keep their queue position.
    mrt::Ref<Element> deep = NewElement("Deep", 4);
    deep->hook = [&](CanvasUpdate stage) {
        if (stage == CanvasUpdate::Layout)
        {
            EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(late));
        }
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(deep);
    PumpFrame();
    // Late has no Rebuild0 because that stage was over when it was queued, but the running Layout
    // stage still reaches it.
    EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"Deep.Rebuild0", "Deep.Rebuild1", "Late.Rebuild1", "Deep.Rebuild2",
                                                                 "Late.Rebuild2", "Deep.LayoutComplete", "Late.LayoutComplete"}));
}

TEST_F(Registry, GraphicQueueRefusesNewElementsWhileItRunsAndTakesThemDuringLayoutAndClipping)
{
    mrt::Ref<Element> layout = NewElement("L"), fromLayout = NewElement("G1"), fromClipper = NewElement("G2");
    mrt::Ref<Element> painter = NewElement("P"), refused = NewElement("R");
    layout->hook = [&](CanvasUpdate stage) {
        if (stage == CanvasUpdate::Layout)
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(fromLayout);
    };
    mrt::Ref<Clipper> clipper = mrt::New<Clipper>();
    clipper->name = "C";
    clipper->hook = [&] { CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(fromClipper); };
    UI::ClipperRegistry::Register(clipper);
    // Starts as true, so the check after the frame fails if the painter's hook did not run at all.
    bool accepted = true;
    painter->hook = [&](CanvasUpdate stage) {
        if (stage == CanvasUpdate::PreRender)
            accepted = CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(refused);
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(layout);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(painter);
    log.clear();
    PumpFrame();
    EXPECT_FALSE(accepted);
    // An ASSERT, because the next line reads log[0] and must not run on an empty log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("RegistryElement"), std::string::npos) << log[0].text;
    const std::vector<std::string> calls = EngineTest::TakeCalls();
    // Three elements with two render stages and one completion each make the last nine calls.
    // Earlier lines belong to the layout element and the clipper. P leads because it was queued
    // before the frame, G1 joined during layout and G2 during clipping.
    const std::vector<std::string> renderPart(calls.end() - 9, calls.end());
    EXPECT_EQ(renderPart, (std::vector<std::string>{"P.Rebuild3", "G1.Rebuild3", "G2.Rebuild3", "P.Rebuild4", "G1.Rebuild4", "G2.Rebuild4",
                                                    "P.GraphicUpdateComplete", "G1.GraphicUpdateComplete", "G2.GraphicUpdateComplete"}));
    ExpectCleanAfterFrame();
    // Removed before the second frame, since its hook would queue G2 again and the call list would
    // not be empty.
    UI::ClipperRegistry::Unregister(clipper);
    PumpFrame();
    EXPECT_TRUE(EngineTest::TakeCalls().empty()) << "the refused element was not queued for later";
}

TEST_F(Registry, AThrowingElementIsLoggedWithItsTransformAndTheStageGoesOn)
{
    mrt::Ref<Element> thrower = NewElement("T"), next = NewElement("N");
    // Throws in the first stage alone, so the log should hold one message although T stays queued.
    thrower->hook = [](CanvasUpdate stage) {
        if (stage == CanvasUpdate::Prelayout)
            mrt::Throw<mrt::InvalidOperationException>("rebuild failed");
    };
    for (const mrt::Ref<Element>& e : {thrower, next})
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(e);
    log.clear();
    PumpFrame();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("rebuild failed"), std::string::npos);
    EXPECT_EQ(log[0].instanceID, thrower->where->GetInstanceID());
    const std::vector<std::string> calls = EngineTest::TakeCalls();
    // Entry 0 is T's own line, written before it threw; N coming next shows that the stage went
    // on.
    EXPECT_EQ(calls[1], "N.Rebuild0");
    // A failed rebuild does not cost the element its completion call.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "T.LayoutComplete"), 1);
    ExpectCleanAfterFrame();
}

TEST_F(Registry, DestroyedElementsGetTheirCompletionOnceAndNoFurtherRebuild)
{
    // Gone before the frame: dropped, completed once, never rebuilt.
    mrt::Ref<Element> gone = NewElement("Gone");
    gone->destroyed = true;
    // Destroyed by another element during the first stage.
    mrt::Ref<BehaviourElement> victim = NewBehaviourElement("Victim");
    mrt::Ref<Element> killer = NewElement("Killer");
    // Victim and Killer are both at depth 0 and Victim is queued first, so Victim gets its
    // Rebuild0 before Killer destroys it in the same stage.
    killer->hook = [&](CanvasUpdate stage) {
        if (stage == CanvasUpdate::Prelayout)
            DestroyNow(victim);
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(victim);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(killer);
    // Last, so that dropping it moves nothing.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(gone);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(gone);
    PumpFrame();
    // Gone is in both queues and gets both completions ahead of any rebuild. Victim misses stages
    // 1 and 2 but is still completed in its queue position with Killer.
    EXPECT_EQ(EngineTest::TakeCalls(),
              (std::vector<std::string>{"Gone.LayoutComplete", "Gone.GraphicUpdateComplete", "Victim.Rebuild0", "Killer.Rebuild0", "Killer.Rebuild1",
                                        "Killer.Rebuild2", "Victim.LayoutComplete", "Killer.LayoutComplete"}));
    ExpectCleanAfterFrame();
}

TEST_F(Registry, UnregisteringIsRefusedInsideItsOwnPartAndCompletesBetweenFrames)
{
    mrt::Ref<Element> a = NewElement("A");
    // The hook captures a by reference; a counted reference stored inside a's own hook would make
    // the element hold itself.
    a->hook = [&](CanvasUpdate stage) {
        if (stage == CanvasUpdate::Prelayout)
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(a);
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a);
    log.clear();
    PumpFrame();
    // The refusal covers the layout queue only; the graphic queue's removal
    // is allowed then and completes at once.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(EngineTest::TakeCalls(),
              (std::vector<std::string>{"A.Rebuild0", "A.GraphicUpdateComplete", "A.Rebuild1", "A.Rebuild2", "A.LayoutComplete"}));

    // Between frames the removal is accepted. B was in the graphic queue alone and Never in no
    // queue, yet both get both completion calls, so a completion does not prove that an element
    // was queued.
    mrt::Ref<Element> b = NewElement("B"), never = NewElement("Never");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(b);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(b);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(never);
    EXPECT_EQ(CanvasUpdateRegistry::get_instance()->GraphicQueueCount(), 0);
    // This frame adds no lines: the four calls below all come from the two removals.
    PumpFrame();
    EXPECT_EQ(EngineTest::TakeCalls(),
              (std::vector<std::string>{"B.LayoutComplete", "B.GraphicUpdateComplete", "Never.LayoutComplete", "Never.GraphicUpdateComplete"}));
}

TEST_F(Registry, AFailingClipperIsLoggedAndTheFrameStillRendersAndClosesItsSample)
{
    mrt::Ref<Clipper> failing = mrt::New<Clipper>(), next = mrt::New<Clipper>();
    failing->name = "Bad";
    failing->hook = [] { mrt::Throw<mrt::InvalidOperationException>("clipping failed"); };
    next->name = "Good";
    // The failing clipper is registered first, so Good.Clip in the result shows that the loop went
    // on past the exception.
    UI::ClipperRegistry::Register(failing);
    UI::ClipperRegistry::Register(next);
    mrt::Ref<Element> g = NewElement("G");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(g);
    log.clear();
    PumpFrame();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("clipping failed"), std::string::npos);
    // Bad.Clip is present because the clipper records its call before its hook throws.
    EXPECT_EQ(EngineTest::TakeCalls(),
              (std::vector<std::string>{"Bad.Clip", "Good.Clip", "G.Rebuild3", "G.Rebuild4", "G.GraphicUpdateComplete"}));
    ExpectCleanAfterFrame();
}

TEST_F(Registry, ClippersAreHeldOnceAndARemovalMovesTheLastIntoItsPlace)
{
    std::vector<mrt::Ref<Clipper>> clippers;
    for (const char* name : {"A", "B", "C", "D"})
    {
        clippers.push_back(mrt::New<Clipper>());
        clippers.back()->name = name;
        UI::ClipperRegistry::Register(clippers.back());
    }
    // Neither the duplicate nor the null reference adds an entry: the result lists A once and has
    // three lines in all.
    UI::ClipperRegistry::Register(clippers[0]);
    UI::ClipperRegistry::Register(mrt::Ref<UI::IClipper>());
    // B leaves slot 1 and D, the last, moves into it, so A, B, C, D becomes A, D, C. Callers
    // cannot rely on registration order after a removal.
    UI::ClipperRegistry::Unregister(clippers[1]);
    UI::ClipperRegistry::get_instance()->Cull();
    EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"A.Clip", "D.Clip", "C.Clip"}));
}

TEST_F(Registry, AResetRegistryIsFreedWithItsQueuedElements)
{
    mrt::Ref<Element> element = NewElement("E");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(As(element));
    mrt::WeakRef<CanvasUpdateRegistry> registry(CanvasUpdateRegistry::get_instance());
    mrt::WeakRef<Element> queued(element);
    // Drops the test's own reference, which leaves the queued one as what keeps the element alive.
    // The weak references observe both objects without holding them.
    element = nullptr;
    CanvasUpdateRegistry::ResetForTests();
    EXPECT_FALSE(registry.IsAlive());
    EXPECT_FALSE(queued.IsAlive());
}
}
