/*
 * Turns a withdrawn game or a discontinued platform into a localized notification in the company's
 * scheduled list, and reads salaries from a table indexed by level class. Both notice methods
 * check their pointers, then go through the one Schedule helper. The salary table starts empty, so
 * lookups take the error path until it is filled.
 */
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
            // A null name becomes the empty string, so the format call gets its argument either
            // way.
            const LocalText text = LocalText::Format(LocalText::Lookup(mrt::Str(textKey)), {name ? name : mrt::String::Empty()});
            auto n = mrt::New<Notification>(LocalText::Lookup(mrt::Str(headerKey)), text);
            n->delay = NoticeBuilder::kDelayWeeks;
            // The list and the caller share this one notification, so later changes by the caller
            // reach the scheduled one.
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
        // With three salaries, classes 0 to 2 return an entry, while -1 and 3 are logged, if Log
        // is set, and give 0.
        if (Salaries && levelClass >= 0 && levelClass < Salaries->Count())
            return (*Salaries)[levelClass];
        if (Log)
            Log->Error(mrt::Str(kUnknownClassError) + mrt::Str(std::to_string(levelClass)));
        return 0;
    }

    void SalaryCalculator::Bind(mrt::ClassBuilder<SalaryCalculator>& c) { c.Field("Salaries", &SalaryCalculator::Salaries); }

    void RegisterNoticeBuilderClasses(mrt::Assembly& a)
    {
        a.Register<NoticeBuilder>("Game", "NoticeBuilder");
        a.Register<SalaryCalculator>("Game", "SalaryCalculator");
    }
}
