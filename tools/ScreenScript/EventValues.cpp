// The named values of the game's events: a table of their own beside the
// common one.

#include "game/flow/GameDirector.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/root/AppRoot.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    namespace
    {
        // The running company's event record; null (why says so) before a game is up.
        const Game::CompanyProgress* RunningProgress(std::string& why)
        {
            const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
            const mrt::Ref<Game::GameDirector> director = root ? mrt::As<Game::GameDirector>(root->Director) : nullptr;
            if (!director || !director->Company)
            {
                why = "no game is up";
                return nullptr;
            }
            if (!director->Company->progress)
            {
                why = "the company keeps no event record";
                return nullptr;
            }
            return director->Company->progress.Get();
        }
    }

    const std::vector<NamedValue>& EventValueTable()
    {
        static const std::vector<NamedValue> s_Table = {
            // The offers the company has turned down (-1 before the first question).
            {"refusals", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const Game::CompanyProgress* progress = RunningProgress(why);
                 if (!progress)
                     return std::nullopt;
                 return NumberValue(progress->RefusalCounter.HasValue() ? progress->RefusalCounter.Value() : -1.0);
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
                 const mrt::Ref<Game::GameDirector> director = mrt::As<Game::GameDirector>(Game::AppRoot::Get()->Director);
                 return NumberValue(director->GetDevelopmentProgress());
             }},
        };
        return s_Table;
    }
}
