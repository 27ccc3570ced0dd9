// The named values of the game's events: a table of their own beside the
// common one.

#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/panels/AchievementToastPanel.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/components/TextBase.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    namespace
    {
        // The running company's event record; null (why says so) before a game is up.
        const Game::CompanyProgress* RunningProgress(std::string& why)
        {
            const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
            const mrt::Ref<Game::Company> company = root && root->Director ? root->Director->GetCompany() : nullptr;
            if (!company)
            {
                why = "no game is up";
                return nullptr;
            }
            if (!company->progress)
            {
                why = "the company keeps no event record";
                return nullptr;
            }
            return company->progress.Get();
        }
    }

    const std::vector<NamedValue>& EventValueTable()
    {
        static const std::vector<NamedValue> s_Table = {
            // The side bar's entries, shown and waiting, as a save would keep them.
            {"side-entries", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
                 const mrt::Ref<Game::SideNotificationState> state = root && root->uiStateHolder ? root->uiStateHolder->CaptureState() : nullptr;
                 if (!state)
                 {
                     why = "no side bar";
                     return std::nullopt;
                 }
                 return NumberValue((state->entries ? state->entries->Count() : 0) + (state->queue ? state->queue->Count() : 0));
             }},
            // The offers the company has turned down (-1 before the first question).
            {"refusals", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const Game::CompanyProgress* progress = RunningProgress(why);
                 if (!progress)
                     return std::nullopt;
                 return NumberValue(progress->RefusalCounter.HasValue() ? progress->RefusalCounter.Value() : -1.0);
             }},
            // The founder's boost gauge (0 to 1; -1 without a founder).
            {"founder-boost", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 if (!RunningProgress(why))
                     return std::nullopt;
                 const mrt::Ref<Game::Character> founder = AttachedRoot()->Director->GetCompany()->get_Founder();
                 return NumberValue(founder ? founder->boostGauge : -1.0);
             }},
            // The bonus an answered offer promises the running project.
            {"event-bonus", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const Game::CompanyProgress* progress = RunningProgress(why);
                 if (!progress)
                     return std::nullopt;
                 return NumberValue(progress->PendingEventBonus);
             }},
            // The running project's share of its work done (0 without a project).
            {"development-progress", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const Game::CompanyProgress* progress = RunningProgress(why);
                 if (!progress)
                     return std::nullopt;
                 return NumberValue(AttachedRoot()->Director->GetDevelopmentProgress());
             }},
            // The achievement the toast shows now ("" while none shows).
            {"toast", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::AchievementToastPanel> panel = VezozEngine::Object::FindObjectOfType<Game::AchievementToastPanel>();
                 if (!panel)
                 {
                     why = "no achievement toast in the scene";
                     return std::nullopt;
                 }
                 const mrt::Ref<Game::AchievementView>& view = panel->achievementView;
                 const bool named = panel->isShowing && view && VezozEngine::Object::op_Implicit(view->nameText) && view->nameText->get_Text();
                 return TextValue(named ? view->nameText->get_Text()->ToUtf8() : std::string());
             }},
            // The achievements waiting for the toast.
            {"toasts-waiting", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::AchievementToastPanel> panel = VezozEngine::Object::FindObjectOfType<Game::AchievementToastPanel>();
                 if (!panel || !panel->queue)
                 {
                     why = "no achievement toast in the scene";
                     return std::nullopt;
                 }
                 return NumberValue(panel->queue->Count());
             }},
        };
        return s_Table;
    }
}
