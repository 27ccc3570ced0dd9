#pragma once

// Small companions of the UI controller: the notices that follow a confirmed
// withdrawal, the salary of a level class, and a sequencer of steps.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class GameProject;
    class Notification;
    class Platform;

    // Schedules the notices of a service game taken off the market and of a
    // discontinued own platform.
    class NoticeBuilder final : public mrt::Object
    {
        MRT_CLASS(NoticeBuilder, mrt::Object)
    public:
        static constexpr const char16_t* kWithdrawalHeaderKey = u"notice_withdrawal_header";
        static constexpr const char16_t* kWithdrawalTextKey = u"notice_withdrawal_text";
        static constexpr const char16_t* kDiscontinuedHeaderKey = u"notice_discontinued_header";
        static constexpr const char16_t* kDiscontinuedTextKey = u"notice_discontinued_text";
        // The notices follow the next week tick.
        static constexpr double kDelayWeeks = 0.1;

        // Each returns the scheduled notice; null (and nothing scheduled) without a company or subject.
        mrt::Ref<Notification> ScheduleWithdrawalNotice(Company* company, GameProject* game);
        mrt::Ref<Notification> ScheduleDiscontinuationNotice(Company* company, Platform* platform);

        static void Bind(mrt::ClassBuilder<NoticeBuilder>&) {}
    };

    // The monthly salary of each level class.
    class SalaryCalculator final : public mrt::Object
    {
        MRT_CLASS(SalaryCalculator, mrt::Object)
    public:
        static constexpr const char* kUnknownClassError = "SalaryCalculator: no salary for level class ";

        SalaryCalculator();
        // By level class 0, 1, 2 ...; the game data fills it.
        mrt::Ref<mrt::List<double>> Salaries;
        mrt::Ref<TallowinCommonCore::Logger> Log;

        // 0, with an error, for a class the table does not hold.
        double Get(int32_t levelClass) const;

        static void Bind(mrt::ClassBuilder<SalaryCalculator>& c);
    };

    // Walks a list of steps for an owner, one step at a time. A timed
    // sequence also waits before its steps: time passes in, and a step
    // whose wait has ended runs. A step that repeats (once per row, say)
    // arms another wait and stays where it is.
    class StepSequencer final : public mrt::Object
    {
        MRT_CLASS(StepSequencer, mrt::Object)
    public:
        static constexpr const char* kPastLastWarning = "StepSequencer: already at the last step";

        // What an ended wait does with the time past its end.
        enum class Leftover : int32_t
        {
            // It goes to the next wait, so a long frame may end several
            // steps and a run keeps its pace whatever the frame rate.
            Carry,
            // It is lost: every wait starts counting from the step that armed it.
            Drop,
        };
        Leftover WaitLeftover = Leftover::Carry;
        // While set, a wait ends as it is armed and the rest of the run goes at once.
        bool Skipping = false;

        // Arms a wait before the next step; false, and nothing armed, while skipping.
        bool Wait(float seconds);
        // A wait that even a skip lets last until the next pass of time.
        void Hold(float seconds);
        void PassTime(float seconds);
        bool IsWaiting() const;
        // True once when the armed wait has ended; the carried time past it stays for the next.
        bool TakeDue();
        // Forgets the wait and the time carried.
        void ResetClock();

        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> Steps;
        mrt::Ref<mrt::Object> Owner;
        int32_t Index = -1;
        mrt::Ref<TallowinCommonCore::Logger> Log;

        void Setup(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& steps, const mrt::Ref<mrt::Object>& owner);
        void Start() { Index = 0; }
        // One step on; a warning, and no move, at the last.
        void Advance();
        bool IsLast() const;
        mrt::Ref<mrt::Object> Current() const;

        static void Bind(mrt::ClassBuilder<StepSequencer>& c);

    private:
        // Carry: the time passed and not yet taken by a wait. Drop: the time left of the wait.
        float clock = 0;
        float waitFor = 0;
        bool armed = false;
    };

    void RegisterNoticeBuilderClasses(mrt::Assembly& assembly);
}
