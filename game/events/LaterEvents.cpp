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
        mrt::Ref<mrt::String> Text(const char16_t* key) { return StaticHelpers::LocaGet(Key(key)); }
        mrt::Ref<mrt::String> Shared(const char16_t* key) { return StaticHelpers::LocaGetWithNote(Key(key), Key(StaticHelpers::kDefaultNote)); }
        mrt::Ref<mrt::String> Own(const char16_t* key) { return StaticHelpers::LocaGetWithNote(Key(key), Key(kOwnNote)); }
        mrt::Ref<mrt::String> Option(const char16_t* key) { return StaticHelpers::LocaGetWithNote(Key(key), Key(kOptionNote)); }

        mrt::Ref<mrt::String> Format(const mrt::Ref<mrt::String>& pattern, std::initializer_list<mrt::FormatArg> args)
        {
            return StaticHelpers::FormatArgs(pattern, args);
        }

        mrt::Ref<mrt::String> Amount(double value) { return TextFormat::ShortNumber(value); }
        mrt::Ref<mrt::String> Trimmed(double value) { return TextFormat::TrimDecimal(value); }

        mrt::Ref<mrt::String> Join(std::initializer_list<mrt::Ref<mrt::String>> parts)
        {
            std::u16string text;
            for (const mrt::Ref<mrt::String>& p : parts)
                if (p)
                    text += p->View();
            return mrt::Str(std::u16string_view(text));
        }

        mrt::Ref<mrt::String> Pages(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b)
        {
            return Join({a, Key(Notification::kPageSeparator), b});
        }

        void SetOptions(Notification& n, std::initializer_list<mrt::Ref<mrt::String>> options)
        {
            n.choices = mrt::New<Notification::Texts>();
            for (const mrt::Ref<mrt::String>& o : options)
                n.choices->Add(o);
        }

        void SetButtons(Notification& n, std::initializer_list<mrt::Ref<mrt::String>> buttons)
        {
            n.buttonText = mrt::New<Notification::Texts>();
            for (const mrt::Ref<mrt::String>& b : buttons)
                n.buttonText->Add(b);
        }

        void SetDefaultButtonText(Notification& n) { SetButtons(n, {Text(Notification::kDefaultButtonKey)}); }

        void InsertAtFront(EventDefinitions& d, const mrt::Ref<Notification>& n)
        {
            Company& company = d.GetCompany();
            const mrt::Ref<Company::Notifications>& queue = company.get_NotificationQueue();
            if (!queue || !n)
                mrt::ThrowNullReference();
            const mrt::Ref<Notification::Pages> pages = n->Expand();
            for (int32_t i = 0; i < pages->Count(); ++i)
                queue->Insert(i, (*pages)[i]);
        }

        void SendAccepted(EventDefinitions& d, const mrt::Ref<mrt::String>& eventId, bool accepted)
        {
            auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            parameters->Set(mrt::Str("accepted"), mrt::BoxValue(accepted));
            const std::u16string name(eventId ? eventId->View() : std::u16string_view());
            d.Send(name.c_str(), parameters);
        }

        void CountFirstKind(EventDefinitions& d)
        {
            d.State().TallyA += 1;
            d.Send(kTallyAEvent, nullptr);
        }

        void CountSecondKind(EventDefinitions& d)
        {
            d.State().TallyB += 1;
            d.Send(kTallyBEvent, nullptr);
        }

        double NearestEven(double x) { return std::nearbyint(x); }
    }
}
