// The named values of the list rows and the panels they sit in: a table of
// their own beside the common one.

#include <string>

#include "game/flow/SessionParts.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/ui/GameUiController.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/widgets/StaffCard.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/TextBase.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    namespace
    {
        // The four channels must match exactly, with no tolerance, so a colour part way through a
        // blend towards the other counts as different. That suits the callers here, which ask
        // whether a text currently holds the very colour that a setting names.
        bool SameColour(const VezozEngine::Color& a, const VezozEngine::Color& b)
        {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        // 1 while the text at the card's skill is drawn in the warning colour.
        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfCardSkill(F text)
        {
            // The reader is captured by value because the returned function outlives this call: it
            // is stored in the static table below, and a reference to the parameter would dangle
            // there.
            return [text](const std::string& path, std::string& why) -> std::optional<Value> {
                const mrt::Ref<Game::StaffCard> card = ScriptAt<Game::StaffCard>(path, why);
                if (!card)
                    return std::nullopt;
                // This reference may point straight into the card, so the local handle above has
                // to stay in scope for as long as the text is used.
                const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& shown = text(*card);
                if (!shown)
                {
                    why = path + " has no such skill text";
                    return std::nullopt;
                }
                const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
                // The conditionals group from the right: the card's own settings win, then those
                // of the attached root, and with neither the result is null. A card that carries
                // its own settings can therefore be read without a root.
                const mrt::Ref<Game::GameConfig> config = card->assets ? card->assets : root ? root->Config : nullptr;
                if (!config)
                {
                    why = "no game settings are up";
                    return std::nullopt;
                }
                const VezozEngine::Color warning = config->InsufficientFundsColour;
                // A text in another colour gives 0, which is a valid answer. A missing card, text
                // or settings object gives no value at all, so a check can tell "not flashing"
                // from "could not be read".
                return NumberValue(SameColour(shown->get_Color(), warning) ? 1.0 : 0.0);
            };
        }
    }

    const std::vector<NamedValue>& ListValueTable()
    {
        // The table is built on the first call and the same object is returned afterwards, so
        // references to it stay valid. The flag in each entry is true where the reader uses its
        // first argument and false where it ignores it; a new entry has to keep the two in step.
        static const std::vector<NamedValue> s_Table = {
            // 1 while the status bar at the path flashes its cash (the cash
            // drawn in the warning colour while the cash is not below 0).
            {"cash-flash", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::CompanyStatusBar> bar = ScriptAt<Game::CompanyStatusBar>(path, why);
                 if (!bar)
                     return std::nullopt;
                 if (!bar->cashText)
                 {
                     why = path + " has no cash text";
                     return std::nullopt;
                 }
                 const bool warned = SameColour(bar->cashText->get_Color(), bar->negativeCashColor);
                 // The colour alone is not enough, since a negative balance may show it too. With
                 // the text in that colour, a cash of 500 or exactly 0 gives 1, while -20 gives 0.
                 return NumberValue(warned && bar->get_Cash() >= 0.0 ? 1.0 : 0.0);
             }},
            // The ids of the research under way, in starting order, joined by ",".
            {"researching", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 // A null list leaves this empty and still yields a text value, so "nothing under
                 // way" is an answer and not a failure. The separator is added only once something
                 // stands in the string: ids "a" and "b" give "a,b", and a null entry between them
                 // adds no comma.
                 std::string ids;
                 if (const auto running = session->GetActiveResearch())
                     for (const mrt::Ref<Game::ResearchItem>& run : *running)
                         if (run)
                             ids += (ids.empty() ? "" : ",") + (run->Id ? run->Id->ToUtf8() : std::string());
                 return TextValue(ids);
             }},
            {"research-points", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 // The company is used unchecked because RunningSession refuses a session without
                 // one. The explicit optional gives both branches of the conditional a common
                 // type.
                 return session ? std::optional<Value>(NumberValue(session->GetCompany()->researchPoints)) : std::nullopt;
             }},
            // 1 while the staff card at the path flashes its first or second skill.
            {"card-skill-one-flash", true, OfCardSkill([](const Game::StaffCard& c) -> const auto& { return c.skillOneText; })},
            {"card-skill-two-flash", true, OfCardSkill([](const Game::StaffCard& c) -> const auto& { return c.skillTwoText; })},
        };
        return s_Table;
    }

    // Looks up the interface controller through the running session's services and hands it the
    // state name together with a notice built for the occasion. True means that the call was made;
    // what the controller did with the name is not reported.
    bool EnterFlowState(const std::string& name, std::string& why)
    {
        const mrt::Ref<Game::IGameSession> session = RunningSession(why);
        if (!session)
            return false;
        const Game::DirectorServices* services = Game::SessionParts::ServicesOf(session.Get());
        // Absent services and a null controller after the cast both end in the one refusal below,
        // so nothing past it needs to test for either.
        const mrt::Ref<Game::GameUiController> ui = services ? mrt::As<Game::GameUiController>(services->GameUiController) : nullptr;
        if (!ui)
        {
            why = "the game has no interface controller";
            return false;
        }
        // The state's name doubles as the notice's header, so a state that shows the notice has a
        // known text to look for. The function passed along with it is empty.
        auto notice = mrt::New<Game::Notification>();
        notice->header = mrt::String::FromUtf8(name);
        ui->EnterState(mrt::String::FromUtf8(name), mrt::New<Game::NoticeArgs>(notice, mrt::Function<void()>{}));
        return true;
    }
}
