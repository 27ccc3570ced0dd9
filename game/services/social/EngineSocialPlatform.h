#pragma once

// The game's social seam over the engine's social platform: the requests go
// to the engine's Social (and its platform's reset and banner switch); the
// engine's answers, which its player loop delivers, are handed on in a later
// frame of Queue() as the platform seam promises.

#include <functional>
#include <memory>

#include "Platform/NativeServices/SocialPlatform.h"

namespace Game
{
    class EngineSocialPlatform final : public nativeservices::SocialPlatform
    {
    public:
        bool IsAuthenticated() override;
        void Authenticate(std::function<void(bool)> done) override;
        void SetShowDefaultAchievementBanner(bool show) override;
        void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override;
        void LoadAchievements(std::function<void(std::vector<nativeservices::AchievementState>)> done) override;
        void ShowAchievements() override;
        void ResetAll(std::function<void(bool)> done) override;

        // A host without a running player loop steps the engine's answers
        // itself: each frame of Queue() that waits for an answer calls this.
        std::function<void()> stepEngine;

    private:
        // Waits for the answer: frames of Queue() step the engine until it came.
        void AwaitAnswer(const std::shared_ptr<bool>& answered, int32_t framesLeft = 200);
        template <class F> void Answer(const std::shared_ptr<bool>& answered, F deliver);
    };
}
