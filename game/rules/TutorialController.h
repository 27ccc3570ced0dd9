#pragma once

// The game's one-time hints: each is scheduled as a notification when the
// rules or screens ask for it, and remembered per game and across games.

#include <array>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/TutorialHints.h"
#include "managed/common-framework/Core/Logger.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "game/model/messages/NotificationType.h"

namespace Game
{
    class Company;
    class GameConfig;
    class IReviewMail;
    class ISaveStore;
    class ITutorialModeStore;

    class HintRecord final : public mrt::Object
    {
        MRT_CLASS(HintRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> Id;
        mrt::Ref<mrt::String> Header;
        mrt::Ref<mrt::String> Text;
        // 1: the notification carries the record's own header; 0: the common one.
        int32_t Kind = 1;
        static void Bind(mrt::ClassBuilder<HintRecord>& c);
    };

    class HintSet final : public mrt::Object
    {
        MRT_CLASS(HintSet, mrt::Object)
    public:
        static constexpr int32_t kCount = 45;
        // Hint n is at n - 1.
        std::array<mrt::Ref<HintRecord>, kCount> Hints;
        const mrt::Ref<HintRecord>& Hint(int32_t n) const { return Hints.at(static_cast<size_t>(n - 1)); }
        // Every record but hint 15, in order.
        mrt::Ref<mrt::List<mrt::Ref<HintRecord>>> GetAll() const;
    };

    class TutorialController final : public ITutorialHints, public injection::IInitialize
    {
        MRT_CLASS(TutorialController, ITutorialHints)
    public:
        static constexpr int32_t kHintType = NotificationType::Hint;
        static constexpr const char* kPlaceholderText = "TutorialController: a screen asked for a hint that does not exist yet";
        static constexpr const char16_t* kCommonHeaderKey = u"HintHeader";
        static constexpr const char16_t* kConfirmKey = u"ButtonOk";
        static constexpr const char16_t* kSharedTermKey = ITutorialHints::kSharedTermKey;
        static constexpr const char16_t* kSharedNote = ITutorialHints::kSharedNote;
        static constexpr const char16_t* kPatternNote = u"tutorial hint with a term";
        static constexpr const char16_t* kHint23Icon = u"icon_staff";

        TutorialController();

        mrt::Ref<TallowinCommonCore::Logger> log;
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<GameConfig> config;
        mrt::Ref<ITutorialModeStore> tutorialModeStore;
        mrt::Ref<ISaveStore> saveManager;
        mrt::Ref<IRootServices> appRoot;
        // The mail that follows hint 4; none sends nothing.
        mrt::Ref<IReviewMail> notificationBuilder;
        mrt::Ref<HintSet> Hints;

        // Builds the hints once the container has filled the fields.
        void Initialize() override { BuildHints(); }
        void BuildHints();
        void RefreshHintTexts();
        bool ShouldShow(const mrt::Ref<mrt::String>& id);
        void MarkShown(const mrt::Ref<mrt::String>& id);
        void ShowHint(const mrt::Ref<HintRecord>& hint, mrt::Nullable<double> delay, const mrt::Ref<mrt::String>& iconName);
        // By id, for the model's callers.
        void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) override;
        static constexpr const char* kUnknownSeenHint = "TutorialController: a seen hint has no record: ";
        // The hint table (every record but hint 15).
        mrt::Ref<mrt::List<mrt::Ref<HintRecord>>> GetAllHints() const;
        // The records of the company's seen hints in the order they were
        // seen; an id the table lacks is logged and skipped. None without a company.
        mrt::Ref<mrt::List<mrt::Ref<HintRecord>>> GetSeenHints(Company* company) const;
        static mrt::Ref<mrt::String> GetSharedTerm();
        static mrt::Ref<mrt::String> HintId(int32_t n);

        // Triggers: the hint of the same number, with the delay given or fixed.
        void ShowHintNumber(int32_t n, mrt::Nullable<double> delay = {});
        void ShowHint4(double delay);
        void ShowHint7() { ShowHintNumber(7, 0.2); }
        // Hint 44 one week after hint 10, while revenue sharing is active.
        void ShowHint10(double delay, bool revenueShareActive);
        void ShowHint16() { ShowHintNumber(16, 0.5); }
        void ShowHint17() { ShowHintNumber(17, 1.4); }
        void ShowHint18() { ShowHintNumber(18, static_cast<double>(0.3f)); }
        // The notification dialog's hint when it shows a game analysis's result.
        static constexpr int32_t kAnalysisResultHint = 21;
        static constexpr double kAnalysisResultHintDelay = 0.1;
        void ShowHint21() { ShowHintNumber(kAnalysisResultHint, kAnalysisResultHintDelay); }
        void ShowHint22() { ShowHintNumber(22, 10); }
        void ShowHint23();
        void ShowHint29() { ShowHintNumber(29, 2); }
        void ShowHint31() { ShowHintNumber(31, 0.35); }
        void ShowHint32() { ShowHintNumber(32, 1); }
        // The hint about selling shares to investors.
        static constexpr int32_t kShareSaleHint = 45;
        void ShowShareSaleHint(double delay) { ShowHintNumber(kShareSaleHint, delay); }
        // A staff member reached the top level: the hint about experienced staff.
        static constexpr int32_t kStaffMaxLevelHint = 22;
        void ShowStaffMaxLevelHint() { ShowHintNumber(kStaffMaxLevelHint, 0.5); }
        void ShowHint5Skipped(int32_t) {}
        // The hiring hint, offered when a staff search is booked: it shows
        // after the search's weeks, once, like every hint, with its mail.
        static constexpr int32_t kBookingHint = 4;
        void OfferTimedHint(double delayWeeks) { ShowHint4(delayWeeks); }
        // The research that opens engine building is done.
        static constexpr int32_t kEngineUnlockHint = 14;
        // The special research's own hint.
        static constexpr int32_t kDesignatedItemHint = 19;
        void ReportHintPlaceholder();

        static void Bind(mrt::ClassBuilder<TutorialController>& c);

    private:
        void Localize(int32_t n, HintRecord& record) const;
        // Hint n's header and text with what they are made of.
        static LocalText HeaderText(int32_t n);
        static LocalText BodyText(int32_t n);
        // The language handler, made once so it can be taken off again.
        mrt::Ref<mrt::Action<>> m_LanguageHandler;

        using SeenList = mrt::List<mrt::Ref<mrt::String>>;
        // The hint marked last and the seen lists it was then in, at their
        // versions of the moment: a list that is still the same one at the
        // same version still holds it, so a screen that asks for that hint
        // frame after frame is answered without searching the lists. The
        // lists are held, so no other list can come to stand at their place.
        struct LastMarked
        {
            mrt::Ref<mrt::String> id;
            mrt::Ref<SeenList> game;
            int32_t gameVersion = 0;
            mrt::Ref<SeenList> everSeen;
            int32_t everSeenVersion = 0;
        };
        LastMarked m_LastMarked;
        // The record last found for an id text: a caller that asks with the
        // same text tick after tick (a member due for a vacation) is answered
        // without the search while that record still stands at its place
        // with that id. Everything is held, so no other object can come to
        // stand at an address kept here.
        struct LastFound
        {
            mrt::Ref<mrt::String> asked;
            mrt::Ref<HintSet> set;
            size_t index = 0;
            mrt::Ref<HintRecord> record;
            mrt::Ref<mrt::String> id;
        };
        LastFound m_LastFound;
        bool KnownInGame(const mrt::Ref<mrt::String>& id, const Company* company) const;
        bool KnownEverSeen(const mrt::Ref<mrt::String>& id, const TutorialRecord* record) const;
    };

    void RegisterGameRulesClasses(mrt::Assembly& a);

    // What the model's rules reach the hints through (the application
    // root's seam): weakly, so the root outlives no game's controller.
    class TutorialLink final : public ITutorialHints
    {
        MRT_CLASS(TutorialLink, ITutorialHints)
    public:
        mrt::WeakRef<TutorialController> controller;
        // The controller behind a seam: the seam itself or the one its link holds.
        static mrt::Ref<TutorialController> ControllerOf(const mrt::Ref<ITutorialHints>& hints)
        {
            if (const mrt::Ref<TutorialLink> link = mrt::As<TutorialLink>(hints))
                return link->controller.Lock();
            return mrt::As<TutorialController>(hints);
        }
        void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) override
        {
            if (const mrt::Ref<TutorialController> c = controller.Lock())
                c->ShowHint(hintId, delayWeeks);
        }
    };
}
