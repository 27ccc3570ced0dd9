// Events 16 to 45: the groups are in their own files; here the helpers
// they share.

#include "game/events/LaterEvents.h"

#include <cmath>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/events/EventDefinitions.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    // Hands one definitions object to nine group functions, which fill the handlers of its event
    // records, and supplies the small helpers those groups build on. The text helpers turn keys
    // into LocalText, with or without a translator's note. The others set options and buttons, put
    // notifications at the head of the company's queue, and pass analytics events on to the
    // definitions object.
    void EventDefinitions::DefineLaterEvents()
    {
        LaterEvents::DefineRatingEvents(*this);
        LaterEvents::DefineStaffEvents(*this);
        LaterEvents::DefineBusinessEvents(*this);
        LaterEvents::DefineReputationEvents(*this);
        LaterEvents::DefineSponsorEvents(*this);
        LaterEvents::DefineResearchNewsEvents(*this);
        LaterEvents::DefineMediaEvents(*this);
        LaterEvents::DefineEngineEvents(*this);
        LaterEvents::DefineShareEvents(*this);
    }

    namespace LaterEvents
    {
        mrt::Ref<mrt::String> Key(const char16_t* key) { return mrt::Str(std::u16string_view(key)); }
        LocalText Text(const char16_t* key) { return LocalText::Lookup(Key(key)); }
        LocalText Shared(const char16_t* key) { return WithNote(key, StaticHelpers::kDefaultNote); }
        LocalText Own(const char16_t* key) { return WithNote(key, kOwnNote); }
        LocalText Option(const char16_t* key) { return WithNote(key, kOptionNote); }
        LocalText WithNote(const char16_t* key, const char16_t* note) { return LocalText::Lookup(Key(key), Key(note)); }

        LocalText Format(const LocalText& pattern, std::initializer_list<TextArg> args) { return LocalText::Format(pattern, args); }

        LocalText Amount(double value) { return LocalText::ShortNumber(value); }
        LocalText Trimmed(double value) { return LocalText::TrimmedNumber(value); }

        LocalText Join(std::initializer_list<LocalText> parts) { return LocalText::Join(parts); }

        LocalText Pages(const LocalText& a, const LocalText& b) { return Join({a, Key(Notification::kPageSeparator), b}); }

        void SetOptions(Notification& n, std::initializer_list<LocalText> options) { n.SetChoices(options); }

        void SetButtons(Notification& n, std::initializer_list<LocalText> buttons) { n.SetButtons(buttons); }

        void SetDefaultButtonText(Notification& n) { SetButtons(n, {Text(Notification::kDefaultButtonKey)}); }

        void InsertAtFront(EventDefinitions& d, const mrt::Ref<Notification>& n)
        {
            // Goes straight into the company's queue, ahead of whatever already waits there. A
            // missing queue or a null notification throws, so a builder that may return null needs
            // a fallback before its result comes here.
            Company& company = d.GetCompany();
            const mrt::Ref<Company::Notifications>& queue = company.get_NotificationQueue();
            if (!queue || !n)
                mrt::ThrowNullReference();
            const mrt::Ref<Notification::Pages> pages = n->Expand();
            // Inserting at i instead of 0 keeps the pages in reading order: pages A and B before a
            // waiting X give A, B, X, where inserting at 0 would give B, A, X.
            for (int32_t i = 0; i < pages->Count(); ++i)
                queue->Insert(i, (*pages)[i]);
        }

        void SendAccepted(EventDefinitions& d, const mrt::Ref<mrt::String>& eventId, bool accepted)
        {
            auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            // Boxed because the dictionary holds object references, not plain values.
            parameters->Set(mrt::Str("accepted"), mrt::BoxValue(accepted));
            SendNamed(d, eventId, parameters);
        }

        void SendNamed(EventDefinitions& d, const mrt::Ref<mrt::String>& eventId,
                       const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters)
        {
            // Send takes a bare pointer, so the name is copied into a local string that is
            // zero-terminated and lives until the call returns. A null id becomes an empty name.
            const std::u16string name(eventId ? eventId->View() : std::u16string_view());
            d.Send(name.c_str(), parameters);
        }

        void CountFirstKind(EventDefinitions& d)
        {
            // The tally lives in the company progress; the analytics event carries no parameters.
            d.State().TallyA += 1;
            d.Send(kTallyAEvent, nullptr);
        }

        void CountSecondKind(EventDefinitions& d)
        {
            d.State().TallyB += 1;
            d.Send(kTallyBEvent, nullptr);
        }

        // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4, where
        // std::round would give 3 and 4.
        double NearestEven(double x) { return std::nearbyint(x); }
    }
}
