/*
 * Describes the training definitions and their catalogue to the runtime's reflection and finds a
 * definition by its id.
 */
#include "game/model/staff/TrainingCatalog.h"

namespace Game
{
    // customAction and completionAction are functions and have no field here, so code has to
    // assign them to the definitions.
    void TrainingDefinition::Bind(mrt::ClassBuilder<TrainingDefinition>& c)
    {
        // The catalogue's asset holds its definitions.
        c.Serializable();
        c.Field("id", &TrainingDefinition::id);
        c.Field("baseAmount", &TrainingDefinition::baseAmount);
        c.Field("techFactor", &TrainingDefinition::techFactor);
        c.Field("designFactor", &TrainingDefinition::designFactor);
        c.Field("researchFactor", &TrainingDefinition::researchFactor);
        c.Field("speedFactor", &TrainingDefinition::speedFactor);
        c.Field("skillCap", &TrainingDefinition::skillCap);
        c.Field("debugFlag", &TrainingDefinition::debugFlag);
        c.Field("labelKey", &TrainingDefinition::labelKey);
        c.Field("recorded", &TrainingDefinition::recorded);
    }

    // Starts with an empty list, so definitions can be added at once; FindById still checks for
    // null because the public field can be replaced.
    TrainingCatalog::TrainingCatalog() : definitions(mrt::New<mrt::List<mrt::Ref<TrainingDefinition>>>()) {}

    mrt::Ref<TrainingDefinition> TrainingCatalog::FindById(const mrt::Ref<mrt::String>& trainingId) const
    {
        // Without this check a null id could be compared with definitions that have no id
        // themselves.
        if (!trainingId || !definitions)
            return nullptr;
        // A linear search that passes over null entries.
        for (const mrt::Ref<TrainingDefinition>& d : *definitions)
            if (d && mrt::String::Equals(d->id, trainingId))
                return d;
        return nullptr;
    }

    void TrainingCatalog::Bind(mrt::ClassBuilder<TrainingCatalog>& c) { c.Field("definitions", &TrainingCatalog::definitions); }

    void RegisterTrainingCatalogClasses(mrt::Assembly& a)
    {
        a.Register<TrainingDefinition>("Game", "TrainingDefinition");
        a.Register<TrainingCatalog>("Game", "TrainingCatalog");
    }
}
