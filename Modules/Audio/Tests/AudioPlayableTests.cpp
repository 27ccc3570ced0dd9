/*
 * Builds small graphs of audio playables and checks which nodes are visited when their channel
 * groups are released. GroupPlayable counts its PreVisit calls, so the counts show which paths a
 * walk took, while the nodes' group fields show what it left behind. The walk is started either
 * through the manager, by closing the sound system, or through one output's
 * ReleaseChannelGroups(). The fixture remembers the outputs it registers, because they have to be
 * unregistered before the graph is destroyed.
 */
#include <gtest/gtest.h>

#include <new>

#include "Modules/Audio/Director/AudioPlayable.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/DirectorManager.h"

namespace AudioPlayableTestsFile
{
    // An audio playable that counts its visits and owns a group of the kit.
    class GroupPlayable final : public AudioPlayable
    {
    public:
        void PreVisit(audiokit::System*) override { ++visits; }
        int visits = 0;
    };

    // Constructs the node in labelled memory aligned to 16 bytes and hands it to the graph. The
    // tests keep plain pointers to it and must not delete them.
    template <class T, class... Args>
    T* Node(PlayableGraph* graph, Args&&... args)
    {
        T* node = new (AllocateWithLabel(sizeof(T), kMemDirector, 16)) T(std::forward<Args>(args)...);
        graph->AddPlayable(node);
        return node;
    }

    class AudioPlayables : public audiotest::AudioSourceTest
    {
    protected:
        void SetUp() override
        {
            AudioSourceTest::SetUp();
            graph = PlayableGraph::Create("audio");
        }
        void TearDown() override
        {
            // The manager was given raw output pointers, so they are withdrawn while the graph
            // still exists.
            for (AudioPlayableOutput* output : outputs)
                manager->UnregisterPlayableOutput(output);
            PlayableGraph::DestroyNow(graph);
            GetDirectorPools().TakeCommands();
            AudioSourceTest::TearDown();
        }
        // The source is set before the manager learns of the output, and the pointer is kept so
        // that TearDown can unregister it.
        AudioPlayableOutput* Output(Playable* source)
        {
            AudioPlayableOutput* output = new (AllocateWithLabel(sizeof(AudioPlayableOutput), kMemDirector, 16)) AudioPlayableOutput(graph);
            graph->AddOutput(output);
            output->SetSourcePlayable(source);
            manager->RegisterPlayableOutput(output);
            outputs.push_back(output);
            return output;
        }
        audiokit::ChannelGroup* Group()
        {
            // Starts as null so that a refused creation returns null and not an indeterminate
            // pointer. EXPECT is used because ASSERT cannot return from a function that has a
            // result.
            audiokit::ChannelGroup* group = nullptr;
            EXPECT_EQ(kit->createChannelGroup("playable", &group), audiokit::kOk);
            return group;
        }

        PlayableGraph* graph = nullptr;
        std::vector<AudioPlayableOutput*> outputs;
    };

    TEST_F(AudioPlayables, TheShutdownWalkReleasesEachGroupOnceAndForgetsTheRest)
    {
        // Two outputs share a mixer's input: it is reached once per path.
        GroupPlayable* shared = Node<GroupPlayable>(graph);
        shared->m_ChannelGroup = Group();
        shared->m_OwnsChannelGroup = true;
        shared->m_ChannelGroupInUse = true;
        GroupPlayable* borrowed = Node<GroupPlayable>(graph);
        audiokit::ChannelGroup* kept = Group();
        borrowed->m_ChannelGroup = kept;
        GroupPlayable* mixerA = Node<GroupPlayable>(graph);
        GroupPlayable* mixerB = Node<GroupPlayable>(graph);
        mixerA->SetInputCount(2);
        mixerB->SetInputCount(1);
        // One output port per mixer: port 0 feeds input 0 of mixerA and port 1 feeds input 0 of
        // mixerB. Connect takes the source's output port first, then the target's input port.
        shared->SetOutputCount(2);
        ASSERT_TRUE(Playable::Connect(shared, mixerA, 0, 0));
        ASSERT_TRUE(Playable::Connect(borrowed, mixerA, 0, 1));
        ASSERT_TRUE(Playable::Connect(shared, mixerB, 1, 0));
        AudioPlayableOutput* first = Output(mixerA);
        AudioPlayableOutput* second = Output(mixerB);

        manager->CloseFMOD();
        // One visit comes through mixerA and one through mixerB. The second finds the group
        // already forgotten, and the empty error log at the end shows that this raises no
        // complaint.
        EXPECT_EQ(shared->visits, 2) << "once per path";
        EXPECT_EQ(borrowed->visits, 1);
        EXPECT_EQ(shared->m_ChannelGroup, nullptr);
        EXPECT_FALSE(shared->m_OwnsChannelGroup || shared->m_ChannelGroupInUse);
        EXPECT_EQ(borrowed->m_ChannelGroup, nullptr) << "a group it does not own is forgotten too";
        EXPECT_TRUE(first->HasReleasedChannelGroups());
        EXPECT_TRUE(second->HasReleasedChannelGroups());
        EXPECT_TRUE(log.errors.empty());
        (void)kept;
    }

    TEST_F(AudioPlayables, APassThroughPlayableWalksOnlyThePortItWasReachedBy)
    {
        GroupPlayable* left = Node<GroupPlayable>(graph);
        GroupPlayable* right = Node<GroupPlayable>(graph);
        GroupPlayable* through = Node<GroupPlayable>(graph);
        through->SetInputCount(2);
        through->SetOutputCount(2);
        through->SetFlag(kPlayablePassthrough, true);
        ASSERT_TRUE(Playable::Connect(left, through, 0, 0));
        ASSERT_TRUE(Playable::Connect(right, through, 0, 1));
        AudioPlayableOutput* output = Output(through);
        // Output port 1 of a pass-through node corresponds to its input 1, so the walk reaches
        // right and skips left.
        output->SetSourceOutputPort(1);
        output->ReleaseChannelGroups();
        EXPECT_EQ(left->visits, 0);
        EXPECT_EQ(right->visits, 1);
    }

    TEST_F(AudioPlayables, AnOutputWhoseSourceIsGoneIsLeftAlone)
    {
        GroupPlayable* source = Node<GroupPlayable>(graph);
        AudioPlayableOutput* output = Output(source);
        source->SetFlag(kPlayableQueuedForDestruction, true);
        output->ReleaseChannelGroups();
        EXPECT_EQ(source->visits, 0);
        EXPECT_FALSE(output->HasReleasedChannelGroups());
        // The flag was set by hand and not by a real destruction request, so it is taken back
        // before TearDown destroys the graph.
        source->SetFlag(kPlayableQueuedForDestruction, false);
    }
}
