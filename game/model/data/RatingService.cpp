/*
 * Keeps the count of completed trainings and hands out the rating stored on a development area.
 * RecordTraining adds to two tallies: the service's own record, and the keyed values of the
 * running company's progress. SaveOwnData writes only the first of them, as JSON, into the
 * service's slot.
 */
#include "game/model/data/RatingService.h"

#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/staff/TrainingCatalog.h"

namespace Game
{
    using TallowinCommonCore::Logger;

    void RatingRecord::Bind(mrt::ClassBuilder<RatingRecord>& c) { c.Field("completedTrainings", &RatingRecord::completedTrainings); }

    // The record exists from the start, with an empty dictionary, so trainings can be counted at
    // once.
    RatingService::RatingService() : logger(Logger::For<RatingService>()), record(mrt::New<RatingRecord>()) {}

    // The project is only tested for presence; the result does not depend on its contents.
    double RatingService::GetRating(ConfigurationItem* area, GameProject* project)
    {
        if (!area || !project)
            return 0;
        return area->Rating;
    }

    void RatingService::RecordTraining(const mrt::Ref<mrt::Object>& training)
    {
        // An object of another type becomes null here and ends in the same logged refusal as a
        // missing id.
        const mrt::Ref<TrainingDefinition> definition = mrt::As<TrainingDefinition>(training);
        if (!definition || mrt::String::IsNullOrEmpty(definition->id))
        {
            logger->Error("RatingService: a completed training without an id cannot be recorded");
            return;
        }
        // An id not seen before starts from 0. For a third completion the lookup gives 2 and 3 is
        // stored.
        int32_t count = 0;
        record->completedTrainings->TryGetValue(definition->id, count);
        record->completedTrainings->Set(definition->id, count + 1);
        // The service's own count is already raised by now, so without a running company or its
        // progress the training still counts there.
        const mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        if (!company || !company->progress)
            return;
        CompanyProgress& progress = *company->progress;
        // The dictionary is created on first use, as progress may not have one yet.
        if (!progress.keyedValues)
            progress.keyedValues = mrt::New<ValueDictionary>();
        const mrt::Ref<mrt::String> key = mrt::String::Concat(mrt::String::New(kTrainingKeyPrefix), definition->id);
        double done = 0;
        progress.keyedValues->TryGetValue(key, done);
        progress.keyedValues->Set(key, done + 1);
    }

    void RatingService::SaveOwnData(mrt::Function<void()> onDone)
    {
        if (!saveStore)
        {
            // Without a store nothing is written, yet the callback still runs so that a waiting
            // caller can go on.
            if (onDone)
                onDone();
            return;
        }
        const mrt::Ref<mrt::String> text = jsonser::JsonConvert::SerializeObject(record);
        // The store's result is ignored: onDone tells that the attempt has ended, not that it
        // succeeded.
        saveStore->SaveSlot(mrt::String::New(kSlot), text, [onDone](bool) {
            if (onDone)
                onDone();
        });
    }

    void RatingService::Bind(mrt::ClassBuilder<RatingService>& c)
    {
        c.Field("logger", &RatingService::logger);
        // The session and the store are marked for injection, whereas the constructor makes the
        // logger and the record.
        c.Field("gameDirector", &RatingService::gameDirector).Attr<injection::InjectAttribute>();
        c.Field("saveStore", &RatingService::saveStore).Attr<injection::InjectAttribute>();
        c.Field("record", &RatingService::record);
    }

    void RegisterRatingServiceClasses(mrt::Assembly& a)
    {
        a.Register<RatingRecord>("Game", "RatingRecord");
        a.Register<RatingService>("Game", "RatingService");
    }
}
