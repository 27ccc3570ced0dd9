/*
 * Passes social requests to the engine and brings each answer back through a queue, so the
 * caller's callback runs in a later frame and not inside the engine's call. A request that takes a
 * callback makes a shared flag, which the answer sets and a frame-by-frame wait reads. That wait
 * does something only where a host supplies stepEngine.
 */
#include "game/services/social/EngineSocialPlatform.h"

#include "managed/engine/GameCenter/GameCenterPlatform.h"

namespace Game
{
    namespace Social = VezozEngine::SocialPlatforms;

    // The flag is set here and not when deliver runs, so the stepping ends as soon as the answer
    // is in, even while the callback is still queued.
    template <class F> void EngineSocialPlatform::Answer(const std::shared_ptr<bool>& answered, F deliver)
    {
        *answered = true;
        m_Queue.Post(std::move(deliver));
    }

    // Each queued frame steps the engine once: the first with framesLeft 200, the next with 199,
    // down to 0, so at most 201 steps. Running out ends only the stepping; an answer that comes
    // later is still posted by Answer.
    void EngineSocialPlatform::AwaitAnswer(const std::shared_ptr<bool>& answered, int32_t framesLeft)
    {
        if (!stepEngine || *answered)
            return;
        m_Queue.Post([this, answered, framesLeft] {
            if (*answered)
                return;
            stepEngine();
            if (framesLeft > 0)
                AwaitAnswer(answered, framesLeft - 1);
        });
    }

    bool EngineSocialPlatform::IsAuthenticated()
    {
        mrt::Ref<Social::LocalUser> user = Social::Social::get_localUser();
        return user && user->get_authenticated();
    }

    void EngineSocialPlatform::Authenticate(std::function<void(bool)> done)
    {
        // Made before the request, so if the engine answers inside the call the flag is already
        // set and AwaitAnswer queues nothing.
        auto answered = std::make_shared<bool>(false);
        Social::Social::get_localUser()->Authenticate(mrt::Action<bool>::FromCallable([this, answered, done](bool ok) {
            Answer(answered, [done, ok] {
                if (done)
                    done(ok);
            });
        }));
        AwaitAnswer(answered);
    }

    void EngineSocialPlatform::SetShowDefaultAchievementBanner(bool show) { Social::GameCenter::GameCenterPlatform::ShowDefaultAchievementCompletionBanner(show); }

    void EngineSocialPlatform::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done)
    {
        auto answered = std::make_shared<bool>(false);
        Social::Social::ReportProgress(mrt::String::FromUtf8(id), percent, mrt::Action<bool>::FromCallable([this, answered, done](bool ok) {
            Answer(answered, [done, ok] {
                if (done)
                    done(ok);
            });
        }));
        AwaitAnswer(answered);
    }

    void EngineSocialPlatform::LoadAchievements(std::function<void(std::vector<nativeservices::AchievementState>)> done)
    {
        auto answered = std::make_shared<bool>(false);
        Social::Social::LoadAchievements(Social::AchievementsCallback::FromCallable([this, answered, done](mrt::Ref<Social::AchievementArray> list) {
            // Copied to plain values, so the queued delivery holds no engine objects. A null list
            // arrives as an empty one and null entries are dropped.
            std::vector<nativeservices::AchievementState> states;
            if (list)
                for (const mrt::Ref<Social::Achievement>& a : *list)
                    if (a)
                        states.push_back({mrt::ToUtf8(a->get_id()), a->get_completed()});
            Answer(answered, [done, states] {
                if (done)
                    done(states);
            });
        }));
        AwaitAnswer(answered);
    }

    void EngineSocialPlatform::ShowAchievements() { Social::Social::ShowAchievementsUI(); }

    void EngineSocialPlatform::ResetAll(std::function<void(bool)> done)
    {
        auto answered = std::make_shared<bool>(false);
        Social::GameCenter::GameCenterPlatform::ResetAllAchievements(mrt::Action<bool>::FromCallable([this, answered, done](bool ok) {
            Answer(answered, [done, ok] {
                if (done)
                    done(ok);
            });
        }));
        AwaitAnswer(answered);
    }
}
