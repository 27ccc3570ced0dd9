/*
 * Checks when two playable handles count as the same node: address and version must both agree,
 * and a boxed value has to hold the same handle type. The experimental playables are then compared
 * through the handles they wrap, so they follow the same rule.
 */
#include <gtest/gtest.h>

#include "managed/engine/Playables/PlayableHandle.h"

using VezozEngine::Playables::PlayableHandle;
namespace Experimental = VezozEngine::Experimental::Playables;

// The handle classes come with the test engine's core module.
namespace
{
    // Only the addresses of these ints go into handles; their values are never read.
    int s_Nodes[2];
}

TEST(PlayableHandle, SameNodeOnlyWhileAddressAndVersionMatch)
{
    const PlayableHandle first{&s_Nodes[0], 2};
    const PlayableHandle again{&s_Nodes[0], 2};
    const PlayableHandle newer{&s_Nodes[0], 4};
    const PlayableHandle other{&s_Nodes[1], 2};
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == newer) << "same address, another version";
    EXPECT_FALSE(first == other);
    EXPECT_TRUE(PlayableHandle::get_Null() == PlayableHandle{}) << "the null handle is a default one";
    // Equal handles have to hash alike; unequal ones may collide, so no inequality of hashes is
    // expected.
    EXPECT_EQ(first.GetHashCode(), again.GetHashCode());

    EXPECT_TRUE(first.Equals(mrt::BoxValue(again)));
    EXPECT_FALSE(first.Equals(mrt::BoxValue(newer)));
    EXPECT_FALSE(first.Equals(mrt::BoxValue(int32_t(2)))) << "only a boxed handle can be equal";
    EXPECT_FALSE(first.Equals(mrt::Ref<mrt::Object>()));

    // The experimental playables compare their handles.
    EXPECT_TRUE((Experimental::CameraPlayable{first}.Equals(Experimental::CameraPlayable{again})));
    EXPECT_FALSE((Experimental::MaterialEffectPlayable{first}.Equals(Experimental::MaterialEffectPlayable{newer})));
    EXPECT_TRUE((Experimental::TextureMixerPlayable{PlayableHandle::get_Null()}.Equals(Experimental::TextureMixerPlayable{})));
}
