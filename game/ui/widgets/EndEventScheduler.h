#pragma once

// The closing words of a career: the notification the end of the game
// builds for a company. The final score schedules it; the game end dialog
// tells it as its last pages.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class Company;
    class Notification;

    class EndEventScheduler final : public mrt::Object
    {
        MRT_CLASS(EndEventScheduler, mrt::Object)
    public:
        static constexpr const char16_t* kHeaderKey = u"end_event_header";
        static constexpr const char16_t* kTextKey = u"end_event_text";
        static constexpr const char16_t* kEventId = u"end_of_career";
        // The last page's two answers: on from the checkpoint, or the title.
        static constexpr const char16_t* kCheckpointChoiceKey = u"end_event_choice_checkpoint";
        static constexpr const char16_t* kTitleChoiceKey = u"end_event_choice_title";

        // The pages' source: header, the closing text (one page per text
        // break), the default button, and the two answers of the last page.
        static mrt::Ref<Notification> BuildEndNotification(const Company& company);
        // Appends it to the company's scheduled notifications.
        static void ScheduleEndEvent(Company& company);

        static void Bind(mrt::ClassBuilder<EndEventScheduler>&) {}
    };

    void RegisterEndEventSchedulerClasses(mrt::Assembly& assembly);
}
