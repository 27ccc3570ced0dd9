#pragma once

// Small companions of the UI controller: the notices that follow a confirmed
// withdrawal and the salary of a level class.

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

    void RegisterNoticeBuilderClasses(mrt::Assembly& assembly);
}
