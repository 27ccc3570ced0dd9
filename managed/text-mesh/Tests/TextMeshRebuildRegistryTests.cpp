/*
 * Queues probe elements for rebuilding, fires the camera's pre-cull event and compares the journal
 * of rebuilds with the expected order. A pass works off the layout queue at stage 0 and then the
 * graphic queue at stage 3. The tests change the queues from inside a running rebuild, let one
 * throw, and check double queueing and removal. The queues are reached through static calls and
 * outlive a test, so the fixture resets them before and after each one. The last test covers the
 * sibling registry, which takes elements through the canvas interface.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "managed/engine/Graphics/Camera.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/components/RebuildRegistry.h"

namespace TextMeshRebuildRegistryTestsFile
{
    using namespace TextMeshTest;
    using Registry = TM::MTX_RebuildRegistry;

    // Records its rebuilds into one shared list, with a hook run inside.
    class RebuildProbe final : public TM::MTX_TextBase
    {
        MRT_CLASS(RebuildProbe, TM::MTX_TextBase)
    public:
        // Borrowed from the fixture and used unchecked in Rebuild, so a probe needs it set before
        // its first rebuild.
        std::vector<std::string>* journal = nullptr;
        // Runs after the journal entry is written, so a hook that throws still leaves its rebuild
        // on record.
        std::function<void(VE::UI::CanvasUpdate)> during;
        void Rebuild(VE::UI::CanvasUpdate stage) override
        {
            // An entry is the object's name and the stage number, such as "A:0" for Prelayout.
            journal->push_back(get_gameObject()->get_name()->ToUtf8() + ":" + std::to_string(static_cast<int>(stage)));
            // Calling an empty std::function would throw, and most probes have no hook.
            if (during)
                during(stage);
        }
    };


    // A plain canvas element that is no engine object.
    class LooseElement final : public mrt::Object, public VE::UI::ICanvasElement
    {
        MRT_CLASS(LooseElement, mrt::Object)
    public:
        void Rebuild(VE::UI::CanvasUpdate) override {}
        mrt::Ref<VE::Transform> get_transform() override { return nullptr; }
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}
        bool IsDestroyed() override { return false; }
    };

    // Handed to RegisterTestClasses as a function pointer, to make both test classes known to the
    // runtime before a test creates them.
    void RegisterProbe(mrt::Assembly& a)
    {
        a.Register<RebuildProbe>("TextMeshTest", "RebuildProbe");
        a.Register<LooseElement>("TextMeshTest", "LooseElement");
    }

    class RebuildRegistry : public TextBaseFixture
    {
    protected:
        void SetUp() override
        {
            TextBaseFixture::SetUp();
            RegisterTestClasses(&RegisterProbe);
            Registry::ResetForTests();
        }
        void TearDown() override
        {
            // Drops whatever a test left queued before the base fixture takes its objects down.
            Registry::ResetForTests();
            TextBaseFixture::TearDown();
        }
        mrt::Ref<RebuildProbe> Probe(const char* name)
        {
            mrt::Ref<RebuildProbe> probe = NewGraphic<RebuildProbe>(name, nullptr);
            probe->journal = &journal;
            return probe;
        }
        // Drives the pass through the same event a rendering camera raises. No camera is needed,
        // so null is passed.
        static void PreCull() { VE::Camera::FireOnPreCull(nullptr); }
        std::vector<std::string> journal;
    };

    TEST_F(RebuildRegistry, QueuedTwiceIsRebuiltOnceAtTheFirstPreCull)
    {
        const mrt::Ref<RebuildProbe> a = Probe("A");
        // The graphic entry is queued before the layout entry, yet the layout rebuild comes first
        // in the journal: the queue decides the order, not the time of queueing.
        EXPECT_TRUE(Registry::QueueGraphicRebuild(a));
        EXPECT_FALSE(Registry::QueueGraphicRebuild(a)) << "keyed by instance id";
        EXPECT_TRUE(Registry::QueueLayoutRebuild(a)) << "the other queue is separate";
        PreCull();
        EXPECT_EQ(journal, (std::vector<std::string>{"A:0", "A:3"})) << "stage 0, then 3, in one step";
        PreCull();
        EXPECT_EQ(journal.size(), 2u) << "a second camera finds empty queues";
        EXPECT_TRUE(Registry::QueueGraphicRebuild(a)) << "queueable again after the step";
    }

    TEST_F(RebuildRegistry, LayoutRebuildsAllRunBeforeGraphicRebuildsAndTakeLateArrivals)
    {
        const mrt::Ref<RebuildProbe> a = Probe("A");
        const mrt::Ref<RebuildProbe> b = Probe("B");
        const mrt::Ref<RebuildProbe> c = Probe("C");
        Registry::QueueGraphicRebuild(b);
        Registry::QueueLayoutRebuild(a);
        // C joins both queues while the layout queue is being worked off. It must still get its
        // layout rebuild in this pass, before any graphic rebuild: A:0, C:0, B:3, C:3.
        a->during = [&](VE::UI::CanvasUpdate stage) {
            if (stage == VE::UI::CanvasUpdate::Prelayout)
            {
                Registry::QueueLayoutRebuild(c);
                Registry::QueueGraphicRebuild(c);
            }
        };
        PreCull();
        EXPECT_EQ(journal, (std::vector<std::string>{"A:0", "C:0", "B:3", "C:3"}));
    }

    // An element taken out of the queues by another's rebuild is skipped,
    // and the element after it still rebuilds in the same pass.
    TEST_F(RebuildRegistry, AnElementDequeuedDuringThePassIsSkippedAndTheNextStillRuns)
    {
        const mrt::Ref<RebuildProbe> a = Probe("A");
        const mrt::Ref<RebuildProbe> b = Probe("B");
        const mrt::Ref<RebuildProbe> c = Probe("C");
        for (const mrt::Ref<RebuildProbe>& p : {a, b, c})
            Registry::QueueGraphicRebuild(p);
        // B leaves the queue while A, the entry before it, is rebuilding. Closing the gap at once
        // would move C into B's place, and a loop going on by index would then pass over C.
        a->during = [&](VE::UI::CanvasUpdate) { Registry::DequeueElement(b); };
        PreCull();
        EXPECT_EQ(journal, (std::vector<std::string>{"A:3", "C:3"}));
        EXPECT_TRUE(Registry::QueueGraphicRebuild(b)) << "the pass leaves empty queues";
    }

    TEST_F(RebuildRegistry, ARebuildThatThrowsLeavesTheQueuesForTheNextCall)
    {
        const mrt::Ref<RebuildProbe> a = Probe("A");
        const mrt::Ref<RebuildProbe> b = Probe("B");
        Registry::QueueGraphicRebuild(a);
        Registry::QueueGraphicRebuild(b);
        a->during = [](VE::UI::CanvasUpdate) { mrt::Throw<mrt::InvalidOperationException>("boom"); };
        // The exception reaches whoever fired the event; the registry does not swallow it.
        EXPECT_THROW(PreCull(), mrt::InvalidOperationException::Throwable);
        EXPECT_EQ(journal, (std::vector<std::string>{"A:3"}));
        EXPECT_FALSE(Registry::QueueGraphicRebuild(b)) << "still queued";
        // Without this the second pass would throw at A again and never reach B.
        a->during = nullptr;
        PreCull();
        // The queue is emptied only after a complete pass, so A, which had already run, is rebuilt
        // a second time.
        EXPECT_EQ(journal, (std::vector<std::string>{"A:3", "A:3", "B:3"}));
    }

    TEST_F(RebuildRegistry, DequeueRemovesFromBothQueuesAndIgnoresTheUnqueued)
    {
        const mrt::Ref<RebuildProbe> a = Probe("A");
        const mrt::Ref<RebuildProbe> b = Probe("B");
        // Nothing is queued yet, and removing an unqueued element must do nothing.
        Registry::DequeueElement(a);
        Registry::QueueLayoutRebuild(a);
        Registry::QueueGraphicRebuild(a);
        Registry::QueueGraphicRebuild(b);
        Registry::DequeueElement(a);
        // Shows the layout queue empty directly; that A also left the graphic queue shows in the
        // journal, where only B appears.
        EXPECT_EQ(Registry::get_Instance()->queues.layoutQueueIds.size(), 0u);
        PreCull();
        EXPECT_EQ(journal, (std::vector<std::string>{"B:3"}));
        EXPECT_THROW(Registry::QueueGraphicRebuild(nullptr), mrt::NullReferenceException::Throwable);
        EXPECT_THROW(Registry::DequeueElement(nullptr), mrt::NullReferenceException::Throwable);
    }

    TEST_F(RebuildRegistry, TheCanvasRegistryKeysOnlyEngineObjects)
    {
        using Canvas = TM::MTX_CanvasRebuildRegistry;
        // The fixture resets only the other registry, so this test resets the canvas one itself,
        // here and at its end.
        Canvas::ResetForTests();
        const mrt::Ref<RebuildProbe> a = Probe("A");
        // The queue calls take the interface, so the probe is wrapped again through its interface
        // pointer; it is still the same object.
        const mrt::Ref<VE::UI::ICanvasElement> element(static_cast<VE::UI::ICanvasElement*>(a.Get()));
        EXPECT_TRUE(Canvas::QueueGraphicRebuild(element));
        EXPECT_FALSE(Canvas::QueueGraphicRebuild(element));
        // The probe, a UI graphic, also waits in the UI's own registry:
        // work this one off alone.
        Canvas::get_Instance()->ProcessQueues();
        EXPECT_EQ(journal, (std::vector<std::string>{"A:3"}));
        Canvas::QueueLayoutRebuild(element);
        Canvas::DequeueElement(element);
        Canvas::get_Instance()->ProcessQueues();
        // Still the one entry from before: the layout request was taken out before the queues ran.
        EXPECT_EQ(journal.size(), 1u);

        const mrt::Ref<LooseElement> loose = mrt::New<LooseElement>();
        // An element that is no engine object cannot be keyed and is refused with an argument
        // error, whereas null raises the null-reference error.
        EXPECT_THROW(Canvas::DequeueElement(mrt::Ref<VE::UI::ICanvasElement>(static_cast<VE::UI::ICanvasElement*>(loose.Get()))),
                     mrt::ArgumentException::Throwable);
        EXPECT_THROW(Canvas::QueueLayoutRebuild(nullptr), mrt::NullReferenceException::Throwable);
        Canvas::ResetForTests();
    }
}
