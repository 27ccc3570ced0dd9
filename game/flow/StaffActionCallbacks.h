#pragma once

// The staff actions that need the running game: their conditions, what their
// completion changes in the company, the member and the notification list,
// and the point reports while a game analysis runs. The staff action catalogue
// makes one and wires its callbacks to its actions.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"
#include "game/model/staff/StaffViews.h"
#include "game/model/messages/NotificationType.h"

namespace Game
{
    class Character;
    class Company;
    class GameConfig;
    class GameDirector;
    class IGameUiController;
    class IViewRegistry;
    class Notification;
    class TutorialController;

    class StaffActionCallbacks final : public mrt::Object
    {
        MRT_CLASS(StaffActionCallbacks, mrt::Object)
    public:
        static constexpr const char16_t* kNoticeHeaderKey = u"staff_action_notice_header";
        // The header kind of the notice that a game's analysis is done.
        static constexpr const char16_t* kAnalysisFinishedKind = u"kind_analysis_finished";
        static constexpr const char16_t* kConfirmKey = u"button_ok";
        static constexpr const char16_t* kAction1PatternKey = u"staff_action1_done";
        static constexpr const char16_t* kAction3SpeechKey = u"staff_action3_speech";
        static constexpr const char16_t* kResultUpdateKey = u"staff_action3_result_update";
        static constexpr const char16_t* kResultHeaderKey = u"staff_action3_result_header";
        static constexpr const char16_t* kResultPatternKey = u"staff_action3_result";
        static constexpr const char16_t* kResultStyleText = u"press";
        static constexpr const char16_t* kAction9SpeechKey = u"staff_action9_speech";
        static constexpr const char16_t* kAction9Note = u"speech bubble";
        // The point symbol of an analysis report.
        static constexpr const char16_t* kAnalysisPointKind = u"research";
        static constexpr int32_t kNoticeTypeCode = NotificationType::Report;
        static constexpr int32_t kResultTypeCode = NotificationType::Decision;
        static constexpr int32_t kAnalysisTypeCode = NotificationType::GameResult;
        static constexpr double kEventStampWindowMs = 30000;

        mrt::Ref<GameDirector> gameDirector;
        mrt::Function<bool(Character*)> sharedCondition;
        mrt::Ref<TutorialController> tutorial;
        mrt::Function<void(const LocalText&)> postNotice;
        mrt::Ref<IViewRegistry> views;
        mrt::Ref<IGameUiController> uiController;
        mrt::Ref<GameConfig> config;
        // The event definitions' immediate staff check.
        mrt::Function<void()> events;
        // The event definitions' notice after a staff member has spoken.
        mrt::Function<void()> staffNotice;
        // The catalogue's parameters: the analysis divisor and its result test.
        double analysisDivisor = 1;
        mrt::Function<bool(Notification*)> resultTest;
        // Emits one point symbol of the member after a start delay (ms); the member's own by default.
        mrt::Function<void(Character*, const mrt::Ref<mrt::String>&, double)> emitPoint;

        StaffActionCallbacks();

        void PostNotice(const LocalText& text);
        bool CanStartAction1(Character* member, Company* company);
        bool CanStartAction2(Character* member);
        void FinishAction1(Character* member);
        void FinishAction3(Character* member);
        void FinishAction4(Character* member);
        void FinishAction5(Character* member);
        void FinishAction7(Character* member);
        void FinishAction9(Character* member);
        double TickAction4(Character* member);
        static bool HasPositiveOption(const mrt::Ref<mrt::Object>& x);

        static void Bind(mrt::ClassBuilder<StaffActionCallbacks>& c);

    private:
        Company* RunningCompany() const;
        void ShowSpeech(Character* member, const mrt::Ref<mrt::String>& text);
    };

    void RegisterStaffActionCallbackClasses(mrt::Assembly& assembly);
}
