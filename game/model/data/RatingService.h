#pragma once

// The ratings of development areas that the interview answers set, and the
// trainings the company completed that count for them. What the service has
// recorded outlives a game and is saved into a slot of its own.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/SaveStore.h"
#include "game/model/staff/StaffSeams.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class IGameSession;
    class ISaveStore;

    // The service's own data, as its slot holds it.
    class RatingRecord final : public mrt::Object
    {
        MRT_CLASS(RatingRecord, mrt::Object)
    public:
        using Counts = mrt::Dictionary<mrt::Ref<mrt::String>, int32_t>;
        // Completed trainings by id, over every game.
        mrt::Ref<Counts> completedTrainings = mrt::New<Counts>();
        static void Bind(mrt::ClassBuilder<RatingRecord>& c);
    };

    class RatingService final : public IRatingService
    {
        MRT_CLASS(RatingService, IRatingService)
    public:
        static constexpr const char16_t* kSlot = u"ratings";
        // The company's progress counts each recorded training under this prefix and its id.
        static constexpr const char16_t* kTrainingKeyPrefix = u"training_";

        RatingService();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<ISaveStore> saveStore;
        mrt::Ref<RatingRecord> record;

        // The area's rating from the interviews; 0 (none) without an area or a project.
        double GetRating(ConfigurationItem* area, GameProject* project) override;
        // A completed training (a training definition) counts once more for
        // the running company and in the service's own record.
        void RecordTraining(const mrt::Ref<mrt::Object>& training) override;
        void SaveOwnData(mrt::Function<void()> onDone) override;

        static void Bind(mrt::ClassBuilder<RatingService>& c);
    };

    void RegisterRatingServiceClasses(mrt::Assembly& a);
}
