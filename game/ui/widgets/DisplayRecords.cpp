/*
 * Exposes the fields of a skill change to reflection and copies a holder's staff actions into the
 * catalogue. The copy runs one way, from holder to catalogue.
 */
#include "game/ui/widgets/DisplayRecords.h"

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/StaffActionCatalog.h"

namespace Game
{
    void SkillChangeRecord::Bind(mrt::ClassBuilder<SkillChangeRecord>& c)
    {
        c.Field("target", &SkillChangeRecord::target);
        c.Field("before", &SkillChangeRecord::before);
        c.Field("after", &SkillChangeRecord::after);
        c.Field("amount", &SkillChangeRecord::amount);
    }

    // Catalogue slots count from 1 and the array from 0, so slot 1 takes actions[0] and slot 23
    // takes actions[22]. Empty actions are copied as well, so they replace what the slot held.
    void ActionSlotsHolder::CopyTo(StaffActionCatalog& catalogue) const
    {
        for (int32_t n = 1; n <= kSlotCount; ++n)
            catalogue.Slot(n) = actions[static_cast<size_t>(n - 1)];
    }

    void ActionSlotsHolder::CopyFrom(const StaffActionCatalog&) { mrt::Throw<mrt::NotImplementedException>("The method or operation is not implemented."); }

    void ActionSlotsHolder::Bind(mrt::ClassBuilder<ActionSlotsHolder>& c) { c.Method("CopyTo", &ActionSlotsHolder::CopyTo); }

    void RegisterDisplayRecordClasses(mrt::Assembly& a)
    {
        a.Register<SkillChangeRecord>("Game", "SkillChangeRecord");
        a.Register<ActionSlotsHolder>("Game", "ActionSlotsHolder");
    }
}
