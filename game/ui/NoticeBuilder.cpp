#include "game/ui/NoticeBuilder.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    namespace
    {
        mrt::Ref<Notification> Schedule(Company& company, const char16_t* headerKey, const char16_t* textKey, const mrt::Ref<mrt::String>& name)
        {
            const LocalText text = LocalText::Format(LocalText::Lookup(mrt::Str(textKey)), {name ? name : mrt::String::Empty()});
            auto n = mrt::New<Notification>(LocalText::Lookup(mrt::Str(headerKey)), text);
            n->delay = NoticeBuilder::kDelayWeeks;
            company.scheduledNotifications->Add(n);
            return n;
        }
    }

    mrt::Ref<Notification> NoticeBuilder::ScheduleWithdrawalNotice(Company* company, GameProject* game)
    {
        if (!company || !game)
            return nullptr;
        return Schedule(*company, kWithdrawalHeaderKey, kWithdrawalTextKey, game->name);
    }

    mrt::Ref<Notification> NoticeBuilder::ScheduleDiscontinuationNotice(Company* company, Platform* platform)
    {
        if (!company || !platform)
            return nullptr;
        return Schedule(*company, kDiscontinuedHeaderKey, kDiscontinuedTextKey, platform->name);
    }

    SalaryCalculator::SalaryCalculator() : Salaries(mrt::New<mrt::List<double>>()) {}

    double SalaryCalculator::Get(int32_t levelClass) const
    {
        if (Salaries && levelClass >= 0 && levelClass < Salaries->Count())
            return (*Salaries)[levelClass];
        if (Log)
            Log->Error(mrt::Str(kUnknownClassError) + mrt::Str(std::to_string(levelClass)));
        return 0;
    }

    void SalaryCalculator::Bind(mrt::ClassBuilder<SalaryCalculator>& c) { c.Field("Salaries", &SalaryCalculator::Salaries); }

    void StepSequencer::Setup(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& steps, const mrt::Ref<mrt::Object>& owner)
    {
        Steps = steps;
        Owner = owner;
        Index = -1;
    }

    void StepSequencer::Advance()
    {
        if (IsLast() || !Steps)
        {
            if (Log)
                Log->Warning(mrt::Str(kPastLastWarning));
            return;
        }
        ++Index;
    }

    bool StepSequencer::IsLast() const { return Steps && Steps->Count() > 0 && Index >= Steps->Count() - 1; }

    mrt::Ref<mrt::Object> StepSequencer::Current() const
    {
        return Steps && Index >= 0 && Index < Steps->Count() ? (*Steps)[Index] : nullptr;
    }

    bool StepSequencer::Wait(float seconds)
    {
        if (Skipping)
        {
            Hold(0);
            return false;
        }
        Hold(seconds);
        return true;
    }

    void StepSequencer::Hold(float seconds)
    {
        armed = true;
        if (WaitLeftover == Leftover::Carry)
            waitFor = seconds;
        else
            clock = seconds;
    }

    void StepSequencer::PassTime(float seconds)
    {
        if (WaitLeftover == Leftover::Carry)
            clock += seconds;
        else
            clock -= seconds;
    }

    bool StepSequencer::IsWaiting() const
    {
        if (WaitLeftover == Leftover::Carry)
            return armed && clock < waitFor;
        return clock > 0;
    }

    bool StepSequencer::TakeDue()
    {
        if (!armed || IsWaiting())
            return false;
        armed = false;
        if (WaitLeftover == Leftover::Carry)
            clock -= waitFor;
        return true;
    }

    void StepSequencer::ResetClock()
    {
        clock = 0;
        waitFor = 0;
        armed = false;
    }

    void StepSequencer::Bind(mrt::ClassBuilder<StepSequencer>& c) { c.Field("Index", &StepSequencer::Index); }

    void RegisterNoticeBuilderClasses(mrt::Assembly& a)
    {
        a.Register<NoticeBuilder>("Game", "NoticeBuilder");
        a.Register<SalaryCalculator>("Game", "SalaryCalculator");
        a.Register<StepSequencer>("Game", "StepSequencer");
    }
}
