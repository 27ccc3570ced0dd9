/*
 * Fills a topic row from a topic and the picker's context. SetModel fetches the services, works
 * out from the company's known items, the running research and the allowed topics whether the
 * topic is visible and whether it can be picked, and then writes name, icon, lock, button, fit
 * grades and selection. CanSelect later answers from the button state that this fill left behind.
 * The armed warning is one flag shared by the rows, so the next fill of whichever row comes first
 * uses it up.
 */
#include "game/ui/lists/TopicEntryView.h"

#include "game/ui/lists/GenreViews.h"

#include <atomic>

#include "game/foundation/ui/WidgetParts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/Topic.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/ListTexts.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using WidgetParts::Required;

    namespace
    {
        std::atomic<bool> s_WarningArmed{false};

        const mrt::Ref<TallowinCommonCore::Logger>& TopicLog()
        {
            static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<TopicEntryView>();
            return s_Log;
        }

        // The same object or the same id counts as a match, since the lists may hold other objects
        // for one topic. Null against a topic is no match, so a context without a selected topic
        // selects nothing.
        bool SameTopic(const Topic* a, const Topic* b) { return a == b || (a && b && mrt::String::Equals(a->id, b->id)); }
    }

    void TopicEntryView::ArmWarning() { s_WarningArmed = true; }

    void TopicEntryView::SetModel(const mrt::Ref<Topic>& topic, const mrt::Ref<mrt::Object>& context)
    {
        set_Data(topic);
        // A copy of the prefab has no director or fit hints of its own: the running game's.
        RunningGame::Fill(director, RunningGame::Director());
        RunningGame::Fill(fitHints, RunningGame::Knowledge());
        RunningGame::Fill(assets, RunningGame::Sprites());
        const TopicEntryContext& c = Required(mrt::As<TopicEntryContext>(context));
        allowedTopics = c.allowedTopics;
        const Topic& t = Required(topic);
        VE::TextMesh::RtlTextSetter::SetCanvasText(nameText, t.get_DisplayName());
        Required(icon).set_sprite(GetTopicIcon(assets.Get(), topic.Get()));

        const mrt::Ref<Company> company = Required(director).GetCompany();
        const bool known = Required(company).HasKnownItem(t.id);
        bool inResearch = false;
        // Without a list of runs nothing counts as being researched; null entries are skipped.
        if (const auto running = director->GetActiveResearch())
            for (const mrt::Ref<ResearchItem>& run : *running)
                inResearch = inResearch || (run && mrt::String::Equals(run->TargetId, t.id));
        // A missing list allows nothing, which in research mode leaves no topic to pick.
        bool allowed = false;
        if (allowedTopics)
            for (const mrt::Ref<Topic>& a : *allowedTopics)
                allowed = allowed || SameTopic(a.Get(), &t);
        // Creation asks only for a known topic. Research needs all three conditions: allowed,
        // unknown and not running gives true, while allowed but already running gives false.
        const bool available = c.researchMode ? !known && !inResearch && allowed : known;
        // Known or running topics stay readable in research mode although they cannot be picked.
        // In creation mode visible equals available.
        const bool visible = available || (c.researchMode && (known || inResearch));

        Required(nameText).get_gameObject()->SetActive(visible);
        SetLocked(!visible);
        // Black at full alpha leaves the icon's outline on show without its picture.
        icon->set_color(visible ? VE::Color(1, 1, 1, 1) : VE::Color(0, 0, 0, 1));
        SetButtonInteractable(available);
        // Replaces the real name written above, so a hidden topic's name does not stay in the text
        // component.
        if (!visible)
            nameText->set_Text(mrt::Str(ListTexts::kHiddenTopicName));
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> grades;
        // The grades stay null for a topic that cannot be picked, with hints turned off or without
        // the hint service.
        if (available && director->ShowFitHints() && fitHints)
            grades = fitHints->GetTopicAudienceTexts(company.Get(), topic.Get());
        // Has to come after SetLocked, which switches the indicator's object on for each visible
        // topic whether or not there are grades.
        Required(gradeIndicator).Show(grades);

        SetSelected(SameTopic(topic.Get(), c.selectedTopic.Get()));
        // The exchange reads and clears the flag in one step, so one arming gives one warning.
        if (s_WarningArmed.exchange(false))
            TopicLog()->Warning(mrt::Str(ListTexts::kTopicFillWarning));
    }

    // The lock and the pair of name and grades are opposites: exactly one side is active.
    void TopicEntryView::SetLocked(bool locked)
    {
        Required(lockObject).SetActive(locked);
        Required(nameText).get_gameObject()->SetActive(!locked);
        Required(gradeIndicator).get_gameObject()->SetActive(!locked);
    }

    bool TopicEntryView::CanSelect() { return Required(button).IsInteractable(); }

    // Gives the key stored in the topic, not the translated name, and null before the row has
    // data.
    mrt::Ref<mrt::String> TopicEntryView::GetNameKey() { return get_Data() ? get_Data()->nameKey : nullptr; }

    void TopicEntryView::Bind(mrt::ClassBuilder<TopicEntryView>& c)
    {
        c.Field("nameText", &TopicEntryView::nameText);
        c.Field("icon", &TopicEntryView::icon);
        c.Field("gradeIndicator", &TopicEntryView::gradeIndicator);
        c.Field("lockObject", &TopicEntryView::lockObject);
        c.Method("SetLocked", &TopicEntryView::SetLocked, {"locked"});
        c.Method("GetNameKey", &TopicEntryView::GetNameKey);
        c.Method("ArmWarning", &TopicEntryView::ArmWarning);
    }

    void RegisterTopicEntryViewClasses(mrt::Assembly& a) { RegisterListItemClass<TopicEntryView>(a, "Game", "TopicEntryView"); }
}
