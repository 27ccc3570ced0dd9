#pragma once

// Two small records beside the displays: one skill change as the character
// model reports it, and the holder of the staff actions that fills the
// catalogue's slots.

#include <array>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/ResearchItem.h"

namespace Game
{
    class StaffActionCatalog;

    class SkillChangeRecord final : public mrt::Object
    {
        MRT_CLASS(SkillChangeRecord, mrt::Object)
    public:
        // What the change is shown on.
        mrt::Ref<mrt::Object> target;
        double before = 100;
        double after = 105;
        double amount = 5;
        static void Bind(mrt::ClassBuilder<SkillChangeRecord>& c);
    };

    class ActionSlotsHolder final : public mrt::Object
    {
        MRT_CLASS(ActionSlotsHolder, mrt::Object)
    public:
        static constexpr int32_t kSlotCount = 23;
        // Kept with the holder; its own operation does not read them.
        std::array<mrt::Ref<mrt::Object>, 7> fields;
        std::array<mrt::Ref<ResearchItem>, kSlotCount> actions;
        // The catalogue's slots become the holder's actions, slot for slot.
        void CopyTo(StaffActionCatalog& catalogue) const;
        // Not implemented in this game: it fails when called.
        void CopyFrom(const StaffActionCatalog& catalogue);
        static void Bind(mrt::ClassBuilder<ActionSlotsHolder>& c);
    };

    void RegisterDisplayRecordClasses(mrt::Assembly& assembly);
}
