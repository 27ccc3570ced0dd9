// Events 16 and 17: whether the player enjoys the game and, after a yes, the
// request to rate it.

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/events/EventDefinitions.h"
#include "game/events/LaterEvents.h"
#include "game/events/RatingPrompt.h"
#include "game/flow/AppRoot.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/model/data/SaveManager.h"
#include "game/plugin-helpers/NativeReview.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/iOS/Device.h"

namespace Game
{
    double RatingPrompt::GetSystemVersion() { return AppRoot::IosVersion(); }

    void RatingPrompt::RequestReview() { RateAppRequest::Request(); }

    void RatingPrompt::LogReviewRequest() { VezozEngine::Debug::Log(mrt::Str(kReviewRequestMessage)); }

    // Puts the store id between the fixed parts of the address, so AppId must hold the bare id.
    // The message is logged after the address has been handed to the system.
    void RatingPrompt::OpenStorePage()
    {
        VezozEngine::Application::OpenURL(mrt::Str(kStoreUrlPrefix) + AppId + mrt::Str(kStoreUrlSuffix));
        VezozEngine::Debug::Log(mrt::Str(kStorePageMessage));
    }

    // Without persistent settings the value is dropped silently, and nothing remembers that the
    // player has answered.
    void RatingPrompt::SetMayAskForRating(int32_t value)
    {
        if (Persistent)
            Persistent->SetPromptFlag(value);
    }

    namespace LaterEvents
    {
        namespace
        {
            constexpr const char16_t* kEnjoyText = u"ev16_text";
            constexpr const char16_t* kEnjoyYes = u"ev16_yes";
            constexpr const char16_t* kEnjoyNo = u"ev16_no";
            constexpr const char16_t* kFeedback = u"ev16_feedback";
            constexpr const char16_t* kRequestOtherEnglish = u"ev17_text_other_en";
            constexpr const char16_t* kRequestOther = u"ev17_text_other";
            constexpr const char16_t* kRequestPhone = u"ev17_text_phone";
            constexpr const char16_t* kRateNow = u"ev17_rate_now";
            constexpr const char16_t* kLater = u"ev17_later";
            constexpr const char16_t* kDeclined = u"ev17_declined";
            constexpr const char16_t* kThanks = u"ev17_thanks";
            constexpr const char16_t* kFeedbackContact = u"feedback@vezoz.example";
            constexpr const char16_t* kThanksSuffix = u" :)";
            constexpr const char16_t* kThanksTag = u"rating_thanks";
            // The value of the English language in the localisation's enumeration.
            constexpr int32_t kEnglish = 10;

            // A reply with the shared header. A null body is allowed and gives a notification
            // without text.
            mrt::Ref<Notification> Note(const char16_t* body)
            {
                auto n = mrt::New<Notification>(Shared(kReplyHeaderKey), body ? Text(body) : nullptr);
                n->type = NotificationType::Outcome;
                return n;
            }

            // Creates the default prompt on first use and keeps it in the definitions, so that a
            // prompt set beforehand is respected and all later calls share one object. The weak
            // reference taken in event 17 relies on that stored object.
            RatingPrompt& Prompt(EventDefinitions& d)
            {
                if (!d.Rating)
                    d.Rating = mrt::New<RatingPrompt>();
                return *d.Rating;
            }
        }

        // Event 16 asks whether the player enjoys the game. A yes builds and shows event 17
        // directly, since the triggers of both return false. Each path a player can answer by
        // hand, apart from that yes, ends by setting the "may ask" value to 0.
        void DefineRatingEvents(EventDefinitions& d)
        {
            // The handlers keep this pointer, so the definitions must live as long as their
            // events.
            EventDefinitions* self = &d;

            GameEvent& q = *d.EnjoymentQuestion;
            q.Trigger = [](Company*) { return false; };
            q.BuildNotification = [self](Company*, Character*) {
                auto n = mrt::New<Notification>(Shared(kRatingHeaderKey));
                // The notification is created directly, so the id that ties it to its event is set
                // by hand.
                n->eventId = self->EnjoymentQuestion->Id;
                n->SetText(Text(kEnjoyText));
                // OnChoice depends on this order: 0 is yes, 1 is no.
                SetOptions(*n, {Text(kEnjoyYes), Text(kEnjoyNo)});
                n->highlight = false;
                n->type = NotificationType::Outcome;
                n->delay = 4.5;
                return n;
            };
            q.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
                parameters->Set(mrt::Str("option"), mrt::BoxValue(choice->OptionIndex));
                parameters->Set(mrt::Str("auto"), mrt::BoxValue(choice->AutoChosen));
                // Reported before the early return below, so an automatic choice is recorded as
                // well, marked by "auto".
                SendNamed(*self, self->EnjoymentQuestion->Id, parameters);
                // The player did not make this choice. No reply is shown and the "may ask" value
                // stays as it was.
                if (choice->AutoChosen)
                    return;
                if (choice->OptionIndex == 1)
                {
                    // The contact is filled into the translated text, so each translation must
                    // keep its placeholder.
                    auto n = mrt::New<Notification>(Shared(kReplyHeaderKey), Format(Text(kFeedback), {kFeedbackContact}));
                    n->type = NotificationType::Outcome;
                    self->ShowNow(n);
                    Prompt(*self).SetMayAskForRating(0);
                }
                else if (choice->OptionIndex == 0)
                {
                    // The builder is fetched when the answer arrives, by which time event 17 has
                    // been defined further down. It needs the company for its name and ignores the
                    // character, hence the null. The "may ask" value is left to the answer of that
                    // second question.
                    self->ShowNow(self->RatingRequest->BuildNotification(&self->GetCompany(), nullptr));
                }
            };

            GameEvent& r = *d.RatingRequest;
            r.Trigger = [](Company*) { return false; };
            r.BuildNotification = [self](Company* company, Character*) {
                // The company's name goes into the text, so a null company is refused at the
                // start.
                if (!company)
                    mrt::ThrowNullReference();
                auto n = mrt::New<Notification>(Shared(kRatingHeaderKey));
                n->eventId = self->RatingRequest->Id;
                const int32_t platform = VezozEngine::Application::get_platform();
                // This choice decides both the text and the icon. The language matters only when
                // it is true: English has a text of its own there, while the other platforms use a
                // single key for every language.
                const bool otherStore = platform == 11 || platform == 7;
                const char16_t* body = kRequestPhone;
                if (otherStore)
                    body = static_cast<int32_t>(TallowinCommonCore::Localization::get_CurrentLanguage()) == kEnglish ? kRequestOtherEnglish
                                                                                                                   : kRequestOther;
                n->SetText(Format(Text(body), {company->name}));
                SetOptions(*n, {Text(kRateNow), Text(kLater)});
                n->highlight = false;
                n->type = NotificationType::Outcome;
                if (otherStore)
                    n->icon = Key(kRatingIcon);
                n->category = 7;
                return n;
            };
            // Unlike event 16, this handler does not look at AutoChosen, so an automatic choice is
            // treated like the player's own.
            r.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
                parameters->Set(mrt::Str("option"), mrt::BoxValue(choice->OptionIndex));
                SendNamed(*self, self->RatingRequest->Id, parameters);
                RatingPrompt& prompt = Prompt(*self);
                // Putting it off counts as an answer too: the value is set to 0 just as it is
                // after agreeing.
                if (choice->OptionIndex == 1)
                {
                    prompt.LogReviewRequest();
                    self->ShowNow(Note(kDeclined));
                    prompt.SetMayAskForRating(0);
                }
                else if (choice->OptionIndex == 0)
                {
                    auto thanks = mrt::New<Notification>(Shared(kReplyHeaderKey), Join({Text(kThanks), Key(kThanksSuffix)}));
                    thanks->type = NotificationType::Outcome;
                    thanks->tag = Key(kThanksTag);
                    // Stored before the review is requested and the thanks are shown, so it does
                    // not depend on how either of them ends.
                    prompt.SetMayAskForRating(0);
                    // Decides between the in-app review and the store page. The default
                    // GetMajorVersion returns 0, so there the second test decides: 10.3 asks for
                    // the review, 10.2 leads to the store page.
                    const bool requested = prompt.GetMajorVersion() >= 11 || prompt.GetSystemVersion() >= 10.3;
                    if (requested)
                    {
                        prompt.LogReviewRequest();
                        prompt.RequestReview();
                    }
                    // The callback can outlive this handler. A weak reference lets the prompt go
                    // in the meantime, and then no page is opened.
                    const mrt::WeakRef<RatingPrompt> weak(self->Rating);
                    // The store page is the fallback: when the in-app review has been requested
                    // the callback does nothing, so the player is not sent to both.
                    self->ShowNow(thanks, [weak, requested] {
                        if (requested)
                            return;
                        if (const mrt::Ref<RatingPrompt> p = weak.Lock())
                            p->OpenStorePage();
                    });
                }
            };
        }
    }
}
