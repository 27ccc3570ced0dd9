// The named values of the game creation and of the panels of a game in
// development on screen: a table of their own beside the common one.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/SessionParts.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/rules/Contracts.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/ResearchRows.h"
#include "game/ui/lists/TopicEntryView.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/ui/panels/DesignBudgetPanel.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/ui/panels/JobOfferPanel.h"
#include "game/ui/widgets/DraggableFace.h"
#include "game/model/staff/Character.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    namespace
    {
        std::string Text(const mrt::Ref<mrt::String>& text) { return text ? text->ToUtf8() : std::string(); }

        // The project the company is setting up or developing.
        mrt::Ref<Game::GameProject> CurrentProject(std::string& why)
        {
            const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
            const mrt::Ref<Game::Company> company = root && root->Director ? root->Director->GetCompany() : nullptr;
            if (!company || !company->currentProject)
            {
                why = "no project is under way";
                return nullptr;
            }
            return company->currentProject;
        }

        // The contract the session's contracts run, null for none.
        mrt::Ref<Game::Contract> ActiveContract(Game::IGameSession& session)
        {
            Game::DirectorContracts* contracts = Game::SessionParts::AreasOf(&session).contracts;
            return contracts ? contracts->GetActiveContract() : nullptr;
        }

        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfProject(F read)
        {
            return [read](const std::string& argument, std::string& why) -> std::optional<Value> {
                const mrt::Ref<Game::GameProject> project = CurrentProject(why);
                return project ? std::optional<Value>(read(*project, argument)) : std::nullopt;
            };
        }


        // A number of the design budget panel at the path (its argument).
        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfDesignPanel(F read)
        {
            return [read](const std::string& path, std::string& why) -> std::optional<Value> {
                const mrt::Ref<Game::DesignBudgetPanel> panel = ScriptAt<Game::DesignBudgetPanel>(path, why);
                return panel ? std::optional<Value>(NumberValue(read(*panel))) : std::nullopt;
            };
        }

        // The id of what a list row shows.
        std::optional<Value> RowModel(const std::string& path, std::string& why)
        {
            GameObject* object = FindObjectByPath(path);
            for (size_t i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
            {
                Vezoz::Component* component = object->GetComponentAtIndex(i);
                if (component == nullptr || !component->Is<MonoBehaviour>())
                    continue;
                const mrt::Ref<mrt::Object> instance = static_cast<MonoBehaviour*>(component)->GetInstance();
                if (const auto genre = mrt::As<Game::GenreEntryView>(instance))
                    return TextValue(genre->get_Data() ? Text(genre->get_Data()->id) : "");
                if (const auto topic = mrt::As<Game::TopicEntryView>(instance))
                    return TextValue(topic->get_Data() ? Text(topic->get_Data()->id) : "");
                if (const auto platform = mrt::As<Game::PlatformEntryView>(instance))
                    return TextValue(platform->get_Data() ? Text(platform->get_Data()->id) : "");
                if (const auto item = mrt::As<Game::ResearchRowBase>(instance))
                    return TextValue(item->get_Data() ? Text(item->get_Data()->Id) : "");
            }
            why = object == nullptr ? "no object at " + path : path + " is no list row";
            return std::nullopt;
        }
    }

    const std::vector<NamedValue>& CreationValueTable()
    {
        static const std::vector<NamedValue> s_Table = {
            {"project-genre", false,
             OfProject([](const Game::GameProject& p, const std::string&) { return TextValue(p.genre ? Text(p.genre->id) : ""); })},
            {"project-second-genre", false,
             OfProject([](const Game::GameProject& p, const std::string&) { return TextValue(p.secondGenre ? Text(p.secondGenre->id) : ""); })},
            {"project-topic", false, OfProject([](const Game::GameProject& p, const std::string&) { return TextValue(p.topic ? Text(p.topic->id) : ""); })},
            // The engine the game is built on, by its name ("" for none).
            {"project-engine", false,
             OfProject([](const Game::GameProject& p, const std::string&) { return TextValue(p.bundle ? Text(p.bundle->name) : ""); })},
            // The platform in the slot (0 to 2), "" for an empty or missing slot.
            {"project-platform", true,
             OfProject([](const Game::GameProject& p, const std::string& slot) {
                 const int index = std::atoi(slot.c_str());
                 const bool held = p.platforms && index >= 0 && index < p.platforms->Count() && (*p.platforms)[index];
                 return TextValue(held ? Text((*p.platforms)[index]->id) : "");
             })},
            {"project-features", false,
             OfProject([](const Game::GameProject& p, const std::string&) { return NumberValue(p.valuedResearch ? p.valuedResearch->Count() : 0); })},
            {"project-cost", false, OfProject([](const Game::GameProject& p, const std::string&) { return NumberValue(p.totalCost); })},
            // The points the game in development has gathered: "design",
            // "tech", both together ("design+tech") or "bugs".
            {"project-points", true,
             [](const std::string& kind, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::GameProject> project = CurrentProject(why);
                 if (!project)
                     return std::nullopt;
                 if (kind == "design")
                     return NumberValue(project->designPoints);
                 if (kind == "tech")
                     return NumberValue(project->techPoints);
                 if (kind == "design+tech")
                     return NumberValue(project->designPoints + project->techPoints);
                 if (kind == "bugs")
                     return NumberValue(project->bugs);
                 why = "\"" + kind + "\" is no kind of points (design, tech, design+tech or bugs)";
                 return std::nullopt;
             }},
            // The name of the staff member whose face the staff slot at the
            // path holds, "" while it holds none.
            {"slot-member", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::StaffSlot> slot = ScriptAt<Game::StaffSlot>(path, why);
                 if (!slot)
                     return std::nullopt;
                 const mrt::Ref<Game::DraggableFace>& face = slot->CurrentCard();
                 const mrt::Ref<Game::Character> member = VezozEngine::Object::op_Implicit(face) ? face->get_Character() : nullptr;
                 return TextValue(member ? Text(member->name) : "");
             }},
            // The workload bar's fill (0 empty, 1 full) on the staff face
            // that the staff slot at the path holds.
            {"workload-fill", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::StaffSlot> slot = ScriptAt<Game::StaffSlot>(path, why);
                 if (!slot)
                     return std::nullopt;
                 const mrt::Ref<Game::DraggableFace>& face = slot->CurrentCard();
                 if (!VezozEngine::Object::op_Implicit(face) || !VezozEngine::Object::op_Implicit(face->workloadFill))
                 {
                     why = path + " holds no face with a workload bar";
                     return std::nullopt;
                 }
                 return NumberValue(face->workloadFill->get_fillAmount());
             }},
            // The cost the creation panel at the path shows now.
            {"shown-cost", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::GameCreationPanel> panel = ScriptAt<Game::GameCreationPanel>(path, why);
                 return panel ? std::optional<Value>(NumberValue(panel->UpdateCost())) : std::nullopt;
             }},
            {"row-model", true, RowModel},
            {"owned-platforms", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 const auto& owned = session->GetCompany()->ownPlatforms;
                 return NumberValue(owned ? owned->Count() : 0);
             }},
            // The price the design budget panel at the path asks now, and
            // whether it shows its home page.
            {"design-price", true, OfDesignPanel([](Game::DesignBudgetPanel& panel) { return panel.Price(); })},
            {"design-home", true, OfDesignPanel([](Game::DesignBudgetPanel& panel) { return panel.IsHomeShown() ? 1.0 : 0.0; })},
            // The name of the engine the company is building, "" while none is.
            {"engine-in-development", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 const Game::ResearchState* research = Game::SessionParts::ResearchRecordOf(session.Get());
                 const auto& engine = research ? research->EngineInDevelopment : nullptr;
                 return TextValue(engine && engine->name ? Text(engine->name) : "");
             }},
            // The design item ids the creation holds for the flow after the design budget.
            {"pending-design-items", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 const Game::CreationState* creation = Game::SessionParts::CreationRecordOf(session.Get());
                 const auto& ids = creation && creation->Pending ? creation->Pending->designItemIds : nullptr;
                 return NumberValue(ids ? ids->Count() : 0);
             }},
            // 1 while the button at the path takes taps (a disabled one shakes).
            {"interactable", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::ButtonWidget> button = ScriptAt<Game::ButtonWidget>(path, why);
                 return button ? std::optional<Value>(NumberValue(button->IsInteractable() ? 1 : 0)) : std::nullopt;
             }},
            // The title of the contract job the company works on, "" for none.
            {"active-job", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 const mrt::Ref<Game::Contract> job = ActiveContract(*session);
                 return TextValue(job ? Text(job->Title) : "");
             }},
            // 1 when the job offer row at the path shows the job under way (the
            // contracts work on a copy of the offer: its title and payment).
            {"row-is-active-job", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::OfferEntryView> row = ScriptAt<Game::OfferEntryView>(path, why);
                 const mrt::Ref<Game::IGameSession> session = row ? RunningSession(why) : nullptr;
                 if (!session)
                     return std::nullopt;
                 // The list's panel above the row, hidden once the job is taken.
                 mrt::Ref<Game::JobOfferPanel> panel;
                 for (mrt::Ref<VezozEngine::Transform> t = row->get_transform(); t && !panel; t = t->get_parent())
                     panel = t->get_gameObject()->GetComponent<Game::JobOfferPanel>();
                 const mrt::Ref<Game::Contract> job = ActiveContract(*session);
                 const mrt::Ref<Game::Contract> shown = panel ? panel->JobOf(row->get_Data()) : nullptr;
                 return NumberValue(job && shown && mrt::String::Equals(job->Title, shown->Title) && job->Payment == shown->Payment ? 1 : 0);
             }},
        };
        return s_Table;
    }
}
