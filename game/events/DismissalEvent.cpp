// Event 15: whether a given staff member shall leave the company. The event
// check never raises it (it passes no staff member); whoever asks builds it
// with the member and schedules it.

#include "game/events/EventDefinitions.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/SessionParts.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace
    {
        constexpr const char16_t* kHeader = u"event_dismissal_header";
        constexpr const char16_t* kText = u"event_dismissal_text";
        constexpr const char16_t* kTextNote = u"dismissal question: staff member";
        constexpr const char16_t* kYes = u"event_option_yes";
        constexpr const char16_t* kNo = u"event_option_no";
        constexpr const char16_t* kLogText = u"a staff member was dismissed through the event";
        constexpr const char16_t* kDismissedEvent = u"staff_dismissed";
    }

    // The two handlers share a single value, DismissalCandidateId: building the notice writes it
    // and answering reads it back. The reference e is captured by both the notice builder and the
    // event it belongs to, so the event object has to outlive its handlers.
    void EventDefinitions::DefineDismissalEvent()
    {
        GameEvent& e = *StaffDismissalQuestion;
        e.Trigger = [](Company*) { return false; };
        e.BuildNotification = [this, &e](Company*, Character* member) -> mrt::Ref<Notification> {
            // The question makes no sense without a member, so no notice is built and the stored
            // id keeps its old value.
            if (!member)
                return nullptr;
            // An id is kept instead of the object, so the answer has to look the member up again
            // and finds nothing if they have left meanwhile.
            State().DismissalCandidateId = member->id;
            auto n = Make(&e, Noted(kHeader), Format(Noted(kText, kTextNote), {member->name}));
            n->SetChoices({Text(kYes), Text(kNo)});
            n->highlight = true;
            n->type = NotificationType::General;
            return n;
        };
        e.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            // Option 0 is yes, the first entry given to SetChoices; every other index leaves the
            // staff unchanged.
            if (choice->OptionIndex != 0)
                return;
            Company& c = GetCompany();
            const mrt::Ref<Character> member = c.FindCharacterById(State().DismissalCandidateId);
            if (!member)
                return;
            // The run has to end before Remove, while the member still holds the assigned item
            // that EndRun needs. Without an active research or an item there is nothing to end.
            if (DirectorResearch* research = SessionParts::AreasOf(Director.Get()).research; research && member->assignedItem && Director->GetActiveResearch())
                research->EndRun(member->assignedItem);
            member->Remove();
            if (OneTimeLog)
                OneTimeLog->Report(mrt::Ref<mrt::Object>(&c), Key(kLogText));
            Send(kDismissedEvent, nullptr);
        };
    }
}
