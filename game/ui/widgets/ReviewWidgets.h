#pragma once

#include <string>

// The review card of the review reveal: the reviewer's name and comment, the
// score rolling through random numbers that close in on the real one, then
// up to five stars lighting one by one with a sound (two score points a
// star). Beside it one star and a plain row of stars that shows a score at
// once.

#include <cstdint>
#include <memory>

#include "Platform/Coroutines/Coroutine.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/root/SoundService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class StarIcon : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StarIcon, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr int32_t kEmpty = 0;
        static constexpr int32_t kHalf = 1;
        static constexpr int32_t kFull = 2;

        mrt::Ref<VezozEngine::GameObject> half;
        mrt::Ref<VezozEngine::GameObject> full;
        // No animator component exists in this player: the stars light
        // without one, and stopping has nothing to stop.
        void Awake();
        void SetState(int32_t state);
        int32_t GetState() const;
        void StopAnimations() {}

        static void Bind(mrt::ClassBuilder<StarIcon>& c);
    };

    class StarRating : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StarRating, TallowinCommonCore::CommonBehaviour)
    public:
        StarRating();
        mrt::Ref<mrt::List<mrt::Ref<StarIcon>>> stars;
        void Awake();
        // Score / 2 full stars and a half one for an odd score up to 10.
        void Show(int32_t score);
        void Clear();
        void StopAll();
        static void Bind(mrt::ClassBuilder<StarRating>& c);
    };

    class ReviewCard : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ReviewCard, TallowinCommonCore::CommonBehaviour)
    public:
        using Speed = PaceProvider;
        static constexpr int32_t kStarCount = 5;
        static constexpr int32_t kRollSteps = 45;
        static constexpr float kRollInterval = 0.05f;
        static constexpr double kSoundVolume = 0.15;

        ReviewCard();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // The root's sound when not set.
        mrt::Ref<ISoundService> sound;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> scoreText;
        mrt::Ref<VezozEngine::GameObject> doneMarker;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> commentText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::GameObject> topScore;
        float starInterval = 0.1f;
        float scorePause = 0.2f;
        mrt::Ref<mrt::List<mrt::Ref<StarIcon>>> stars;

        void Start() { CheckStars(); }
        // Runs the presentation on the coroutine kit under the card's tag;
        // speed is the presentation's factor (infinity skips).
        corokit::CoroutineHandle Show(const mrt::Ref<GameReview>& review, const mrt::Ref<Speed>& speed);
        std::shared_ptr<corokit::ICoroutine> ShowRoutine(const mrt::Ref<GameReview>& review, const mrt::Ref<Speed>& speed);
        // Ends a presentation still running, where it stands.
        void Stop();
        void Reset();
        void CheckStars();
        void PlayStarSound();
        void PlayRollSound();

        static void Bind(mrt::ClassBuilder<ReviewCard>& c);

    private:
        std::string RoutineTag() const;
    };

    void RegisterReviewWidgetClasses(mrt::Assembly& assembly);
}
