#pragma once

// The groups of events 16 to 45 and the text helpers they share. Internal to
// game/events: each group fills the functions of its records.

#include <initializer_list>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"

namespace Game
{
    class EventDefinitions;
    class Notification;

    namespace LaterEvents
    {
        void DefineRatingEvents(EventDefinitions& d);      // 16, 17
        void DefineStaffEvents(EventDefinitions& d);       // 18, 23, 27, 30
        void DefineReputationEvents(EventDefinitions& d);  // 24, 25, 26, 28
        void DefineBusinessEvents(EventDefinitions& d);    // 19, 20, 21, 22, 29
        void DefineSponsorEvents(EventDefinitions& d);     // 31 to 34
        void DefineResearchNewsEvents(EventDefinitions& d); // 35 to 37
        void DefineMediaEvents(EventDefinitions& d);       // 38 to 41
        void DefineEngineEvents(EventDefinitions& d);      // 42, 43
        void DefineShareEvents(EventDefinitions& d);       // 44, 45

        // Notes stored with keys the text table lacks.
        inline constexpr const char16_t* kOwnNote = u"event text";
        inline constexpr const char16_t* kOptionNote = u"event answer";

        // Texts shared by several events.
        inline constexpr const char16_t* kDeclineKey = u"ev_decline";     // D0, option note
        inline constexpr const char16_t* kNoKey = u"ev_no";               // N0
        inline constexpr const char16_t* kYesKey = u"ev_yes";             // Y0
        inline constexpr const char16_t* kFollowUpHeaderKey = u"ev_followup_header";  // H0, shared note
        inline constexpr const char16_t* kRatingHeaderKey = u"ev16_header";            // Q1 of the rating prompt, shared note
        inline constexpr const char16_t* kReplyHeaderKey = u"ev16_reply_header";       // R1, shared note
        inline constexpr const char16_t* kStaffReplyKey = u"ev24_reply";               // R0
        inline constexpr const char16_t* kRatingIcon = u"icon_rating";                 // I1
        // Event 30's option and cash label, also event 31's; its summary key, also 31's and 32's.
        inline constexpr const char16_t* kOfficeItemBuyKey = u"ev30_buy";
        inline constexpr const char16_t* kOfficeItemCashLabelKey = u"ev30_cash_label";
        inline constexpr const char16_t* kOfficeItemSummaryKey = u"ev30_summary";
        // Two fixed button texts.
        inline constexpr const char16_t* kButtonGood = u"Great!";
        inline constexpr const char16_t* kButtonBad = u"Oh no...";

        mrt::Ref<mrt::String> Key(const char16_t* key);
        // Without a note.
        LocalText Text(const char16_t* key);
        // With the note most game texts share.
        LocalText Shared(const char16_t* key);
        LocalText Own(const char16_t* key);
        LocalText Option(const char16_t* key);
        LocalText WithNote(const char16_t* key, const char16_t* note);
        // The notes of a media verdict's opening and ending (also the court's verdict of event 43).
        inline constexpr const char16_t* kVerdictNote = u"media verdict";
        inline constexpr const char16_t* kVerdictEndNote = u"media verdict ending";
        LocalText Format(const LocalText& pattern, std::initializer_list<TextArg> args);
        LocalText Amount(double value);
        LocalText Trimmed(double value);
        LocalText Join(std::initializer_list<LocalText> parts);
        // a, the page separator and b.
        LocalText Pages(const LocalText& a, const LocalText& b);
        // One option text per entry.
        void SetOptions(Notification& n, std::initializer_list<LocalText> options);
        void SetButtons(Notification& n, std::initializer_list<LocalText> buttons);
        // The localized default button text, as one button.
        void SetDefaultButtonText(Notification& n);
        // Expands the notification and puts its pages at the front of the queue.
        void InsertAtFront(EventDefinitions& d, const mrt::Ref<Notification>& n);
        // A parameter record {accepted}.
        void SendAccepted(EventDefinitions& d, const mrt::Ref<mrt::String>& eventId, bool accepted);
        // The analytics event named by an event's id.
        void SendNamed(EventDefinitions& d, const mrt::Ref<mrt::String>& eventId,
                       const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters);
        // The two tallies: each kind raises its count and sends its analytics event.
        void CountFirstKind(EventDefinitions& d);
        void CountSecondKind(EventDefinitions& d);
        inline constexpr const char16_t* kTallyAEvent = u"answer_tally_a";
        inline constexpr const char16_t* kTallyBEvent = u"answer_tally_b";
        // Nearest integer, an exact half to the even neighbour.
        double NearestEven(double x);
    }
}
