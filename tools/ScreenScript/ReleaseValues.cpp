// The named values of the release report: a table of their own beside the
// common one.

#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/DirectorSeams.h"
#include "game/model/staff/Character.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    // Gives the root's session only when it also has a company, and readers in this and the list
    // table rely on that when they dereference GetCompany() directly. Loosening the test would
    // mean adding checks to each of them. The message is written only on failure, and the returned
    // handle is the caller's own.
    mrt::Ref<Game::IGameSession> RunningSession(std::string& why)
    {
        const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
        mrt::Ref<Game::IGameSession> session = root ? root->Director : nullptr;
        if (!session || !session->GetCompany())
        {
            why = "no game is up";
            return nullptr;
        }
        return session;
    }

    namespace
    {

        // Headers are compared exactly, including case, as UTF-8. Null entries and entries without
        // a header are passed over, and a null list counts as 0, so callers can hand over the
        // queue as it is.
        int CountHeader(const mrt::Ref<Game::Company::Notifications>& list, const std::string& header)
        {
            int n = 0;
            if (list)
                for (const mrt::Ref<Game::Notification>& notification : *list)
                    n += notification && notification->header && notification->header->ToUtf8() == header ? 1 : 0;
            return n;
        }
    }

    const std::vector<NamedValue>& ReleaseValueTable()
    {
        static const std::vector<NamedValue> s_Table = {
            // The founder's experience points (-1 without a founder).
            {"founder-experience", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 const mrt::Ref<Game::Character> founder = session->GetCompany()->GetFirstStaff();
                 // The result is also -1 when the first staff member exists but has no experience
                 // value set, which keeps both cases apart from a real 0.
                 return NumberValue(founder && founder->experience.HasValue() ? founder->experience.Value() : -1.0);
             }},
            // The last released game's name ("" before the first release).
            {"last-released", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 const auto& games = session->GetCompany()->releasedGames;
                 // This guards the index below: with no games, Count() - 1 would be -1. With three
                 // games the name is read from index 2, the end of the list.
                 const bool any = games && games->Count() > 0;
                 const mrt::Ref<mrt::String> name = any ? (*games)[games->Count() - 1]->name : nullptr;
                 return TextValue(name ? name->ToUtf8() : std::string());
             }},
            // The notifications of that header waiting in the queue.
            {"queued", true,
             [](const std::string& header, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 // The argument is a notification header here, not an object path. When none
                 // match, the value is 0.
                 return NumberValue(CountHeader(session->GetCompany()->notificationQueue, header));
             }},
        };
        return s_Table;
    }
}
