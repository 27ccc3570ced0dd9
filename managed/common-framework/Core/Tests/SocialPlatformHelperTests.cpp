/*
 * Tests the social helper's authentication event and its list of friend names. A handler collects
 * the raised values in a vector, so both their number and their content can be compared. Friends
 * are set on the shared local user, which is why the platform state is reset after each test.
 */
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/common-framework/Social/SocialPlatformHelper.h"

// This file's own names: its test program compiles as one unit.
namespace SocialPlatformHelperTestsFile
{
    using TallowinCommonCore::SocialPlatformHelper;
    using VezozEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
    using VezozEngine::SocialPlatforms::UserProfile;
    using VezozEngine::SocialPlatforms::UserProfileArray;

    class SocialPlatformHelperTest : public CoreTest::Fixture
    {
    protected:
        void TearDown() override
        {
            // The platform state is static and would carry one test's friends into the next, so it
            // is reset before the base fixture shuts down.
            GameCenterPlatform::ResetState();
            CoreTest::Fixture::TearDown();
        }
        static mrt::Ref<UserProfile> Friend(const char* name)
        {
            return mrt::New<UserProfile>(mrt::Str(name), mrt::Str(name), true, VezozEngine::SocialPlatforms::UserState::Offline, nullptr);
        }
    };

    TEST_F(SocialPlatformHelperTest, RequestAuthenticationWritesOneNoticeAndReportsFailure)
    {
        auto helper = mrt::New<SocialPlatformHelper>();
        std::vector<bool> raised;
        auto handler = mrt::Action<bool>::FromCallable([&](bool ok) { raised.push_back(ok); });
        helper->add_AuthenticationChanged(handler);
        // Empties the log, so that the entries taken after the request come from the request
        // alone.
        Take();
        helper->RequestAuthentication();
        EXPECT_EQ(raised, std::vector<bool>{false});
        std::vector<CoreTest::Entry> logged = Take();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].text.find(SocialPlatformHelper::kRequestNotice), std::string::npos);
        helper->remove_AuthenticationChanged(handler);
        // The handler has been removed, so raising true must leave the vector with its single
        // false.
        helper->RaiseAuthenticationChanged(true);
        EXPECT_EQ(raised, std::vector<bool>{false});
    }

    TEST_F(SocialPlatformHelperTest, FriendNamesEndWithTheTwoFixedOnes)
    {
        auto helper = mrt::New<SocialPlatformHelper>();
        VezozEngine::SocialPlatforms::Social::get_localUser()->SetFriends(UserProfileArray::From({Friend("Ben"), Friend("Cy")}));
        // Passing true appends the two fixed names after the real friends, 2 + 2 = 4. The call
        // without an argument gives just the two friends.
        auto names = helper->GetFriendNames(true);
        ASSERT_EQ(names->Count(), 4);
        EXPECT_EQ(mrt::ToUtf8((*names)[0]), "Ben");
        EXPECT_EQ(mrt::ToUtf8((*names)[1]), "Cy");
        EXPECT_EQ(mrt::ToUtf8((*names)[2]), SocialPlatformHelper::kExtraNames[0]);
        EXPECT_EQ(mrt::ToUtf8((*names)[3]), SocialPlatformHelper::kExtraNames[1]);
        EXPECT_EQ(helper->GetFriendNames()->Count(), 2);
        EXPECT_FALSE(helper->IsAuthenticated());

        // A null friends array is not treated as an empty one: the call throws.
        VezozEngine::SocialPlatforms::Social::get_localUser()->SetFriends(nullptr);
        EXPECT_THROW(helper->GetFriendNames(), mrt::Thrown<mrt::NullReferenceException>);
    }
}
