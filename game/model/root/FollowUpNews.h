#pragma once

// The follow-up news of the message catalogue, as the model schedules it
// through the root.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class IFollowUpNews : public mrt::Object
    {
        MRT_CLASS(IFollowUpNews, mrt::Object)
    public:
        virtual void ScheduleFollowUpNews() = 0;
    };
}
