#pragma once

// One scripted or random happening of the game: when it may happen, the
// notification it raises and what the player's answer to it does; the
// answer record; and the interface through which the weekly processor
// knows a list of events.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Character;
    class Company;
    class GameDate;
    class GameProject;
    class Notification;

    // The player's answer to an event's notification.
    class EventChoice final : public mrt::Object
    {
        MRT_CLASS(EventChoice, mrt::Object)
    public:
        EventChoice() = default;
        EventChoice(int32_t optionIndex, bool autoChosen) : OptionIndex(optionIndex), AutoChosen(autoChosen) {}
        // 0 is the first entry of the notification's options.
        int32_t OptionIndex = 0;
        // Dismissed from the notification list, which answers with the last option.
        bool AutoChosen = false;
        static void Bind(mrt::ClassBuilder<EventChoice>& c);
    };

    // Plain record; the catalogue fills it once and never changes it again.
    // What an event remembers lives in the company, so that it is saved.
    class GameEvent final : public mrt::Object
    {
        MRT_CLASS(GameEvent, mrt::Object)
    public:
        using Condition = mrt::Function<bool(Company*)>;
        using Builder = mrt::Function<mrt::Ref<Notification>(Company*, Character*)>;
        using ProjectBuilder = mrt::Function<mrt::Ref<Notification>(Company*, GameProject*)>;
        using AnswerHandler = mrt::Function<void(const mrt::Ref<EventChoice>&)>;
        using ReleaseHandler = mrt::Function<void(GameProject*, double)>;

        // Unique in the catalogue and saved with the company (fire counts): never change one.
        mrt::Ref<mrt::String> Id;
        // In the random pool: the regular pass skips it, the random pick considers it.
        bool IsRandom = false;
        // Not eligible before this date, then fires once whatever its trigger says.
        mrt::Ref<GameDate> NotBefore;
        // NotBefore is taken without the run's time-scale factor.
        bool NotBeforeIsAbsolute = false;
        // 0: no limit; otherwise not eligible once fired this often (negative acts as 1).
        int32_t MaxCount = 0;
        // Empty: never eligible through the event check.
        Condition Trigger;
        // Run by the release path for a project carrying this event's deal.
        ReleaseHandler OnProjectReleased;
        // Run when a notification whose event id is this Id is answered.
        AnswerHandler OnChoice;
        // Callers without a staff member at hand pass null.
        Builder BuildNotification;
        ProjectBuilder BuildProjectNotification;
        // How the bankruptcy handler picks a rescue offer.
        Condition OfferCondition;
        // When set, the event check raises it instead of building one.
        mrt::Ref<Notification> FixedNotification;
        // Set on a few events and read by nothing.
        bool SpareFlagA = false;
        bool SpareFlagB = false;

        static void Bind(mrt::ClassBuilder<GameEvent>& c);
    };

    // A list of events that the weekly processor searches for the event of an answer.
    class IEventSource : public mrt::Object
    {
        MRT_CLASS(IEventSource, mrt::Object)
    public:
        virtual mrt::Ref<mrt::List<mrt::Ref<GameEvent>>> GetEvents() = 0;
    };

    void RegisterGameEventClasses(mrt::Assembly& a);
}
