// The tapped mode's decisions on the creation panel: its pick pages, the
// home page's choices and the start.

#include "tools/HeadlessDriver/TapScreens.h"

namespace driver
{
    using namespace taps;

    namespace
    {
        // The platform slot the creation panel is to fill now (-1: none):
        // the first whose platform is not the chosen one; while the platform
        // page is up, the slot it was opened for (its rows fill that slot
        // only: the next slot's pick tapped there would take the slot's
        // place, and the slot would flip between the two).
        int32_t PlatformSlotToFill(const CreationChoice& choice, const Game::GameProject& project, const std::string& page)
        {
            const auto differs = [&](size_t slot) {
                const Game::Platform* held = project.platforms && slot < static_cast<size_t>(project.platforms->Count())
                                                 ? (*project.platforms)[static_cast<int32_t>(slot)].Get()
                                                 : nullptr;
                return slot < choice.platforms.size() && held != choice.platforms[slot].Get();
            };
            std::string why;
            if (Active(page))
                if (const auto shown = screenscript::ScriptAt<Game::PlatformSlotPickPage>(page, why))
                    return shown->get_Slot() >= 0 && differs(static_cast<size_t>(shown->get_Slot())) ? shown->get_Slot() : -1;
            for (size_t slot = 0; slot < choice.platforms.size(); ++slot)
                if (differs(slot))
                    return static_cast<int32_t>(slot);
            return -1;
        }
    }

    // A pick page of the creation panel: the row of the chosen entry, then back home.
    struct TapDriver::CreationPage
    {
        const char* name;
        std::string wanted;
        bool done;
    };

    TapDriver::Want TapDriver::DecideCreation(const std::string&)
    {
        Want want;
        want.screen = "Game Creation";
        const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
        Game::GameProject* project = director && director->Company ? director->Company->currentProject.Get() : nullptr;
        if (!project)
        {
            want.wait = true;
            return want;
        }
        if (project != m_CreationProject)
        {
            m_CreationProject = project;
            m_Creation = m_Strategy.ChooseCreation();
        }
        const CreationChoice& choice = m_Creation;
        const std::string card = kCreationCard;
        const std::string choices = card + "Choices/";
        if (Active(card + "Confirm"))
            return CreationConfirmTap(want);
        const mrt::Ref<Game::ContractLocks> none = mrt::New<Game::ContractLocks>();
        const Game::ContractLocks& locks = project->details && project->details->ContractLocks ? *project->details->ContractLocks : *none;
        const int32_t platformSlot = locks.PlatformLocked ? -1 : PlatformSlotToFill(choice, *project, choices + "Platform Page");

        const CreationPage pages[] = {
            {"Genre Page", choice.genre ? IdText(choice.genre->id) : "", locks.GenreLocked || !choice.genre || project->genre.Get() == choice.genre.Get()},
            {"Topic Page", choice.topic ? IdText(choice.topic->id) : "", locks.TopicLocked || !choice.topic || project->topic.Get() == choice.topic.Get()},
            {"Platform Page", platformSlot >= 0 ? IdText(choice.platforms[static_cast<size_t>(platformSlot)]->id) : "", platformSlot < 0},
        };
        for (const CreationPage& page : pages)
            if (Active(choices + page.name))
                return page.done ? BackKey(want.screen, "the back key") : CreationPageTap(page, platformSlot, want);
        m_PageShown.clear();
        if (!Active(choices + "Home"))
        {
            want.wait = true;
            return want;
        }
        return CreationHomeTap(*project, locks, !pages[0].done, !pages[1].done, platformSlot, want);
    }

    TapDriver::Want TapDriver::CreationConfirmTap(Want want)
    {
        const std::string card = kCreationCard;
        // The panel finishes a game with a feature at least: the first it lists.
        const mrt::Ref<Game::AppRoot>& root = m_Driver.Root();
        const auto selected = root ? root->get_SelectedFeatures() : nullptr;
        if (!selected || selected->Count() == 0)
        {
            want.button = "the first feature";
            want.path = card + "Confirm/List/Viewport/Content/ListItem0/RowButton";
            return want;
        }
        // The ticked feature's price counts too: a game the cash cannot
        // pay goes back home for a size smaller, while the home offers one.
        if (m_SmallerSize >= 0 && ReadNumber("shown-cost", kCreationPanel) > ReadNumber("cash", ""))
        {
            m_Creation.size = mrt::String::New(kSizeTexts[m_SmallerSize]);
            m_SmallerSize = -1;
            want.button = "the back key, for a smaller size";
            want.back = true;
            return want;
        }
        want.button = "FinishButton";
        want.path = card + "Confirm/FinishButton";
        return want;
    }

    TapDriver::Want TapDriver::CreationPageTap(const CreationPage& page, int32_t platformSlot, Want want)
    {
        const std::string at = std::string(kCreationCard) + "Choices/" + page.name;
        const std::string rows = at + "/List/Viewport/Content/ListItem";
        for (int32_t i = 0; i < kMaxRows; ++i)
        {
            const std::string row = rows + std::to_string(i);
            if (!Active(row))
                continue;
            if (ReadText("row-model", row) != page.wanted)
                continue;
            if (ScrollIntoView(at + "/List/Viewport", row, want))
            {
                want.button = "the list, to the row of " + page.wanted;
                return want;
            }
            // A platform the company does not own yet is bought from its row first.
            want.button = "the row of " + page.wanted;
            want.path = row + (Active(row + "/BuyButton") ? "/BuyButton" : "/RowButton");
            return want;
        }
        // The page lists no row of the strategy's pick (a platform off
        // the market, say): once its rows are all up (they come a few a
        // frame), the first one it lists.
        const std::string first = rows + "0";
        const double now = appshell::GetClockSeconds();
        if (m_PageShown != at)
        {
            m_PageShown = at;
            m_PageShownSince = now;
        }
        // A list that may switch its rows on as they scroll into view is
        // scrolled to its end first.
        int32_t last = -1;
        for (int32_t i = 0; i < kMaxRows; ++i)
            if (Active(rows + std::to_string(i)))
                last = i;
        if (last >= 0 && now - m_PageShownSince >= kListFillSeconds && ScrollIntoView(at + "/List/Viewport", rows + std::to_string(last), want) &&
            want.toY < want.y)
        {
            want.button = "the list, to its end, for " + page.wanted;
            return want;
        }
        want.drag = false;
        if (Active(first) && now - m_PageShownSince >= kListFillSeconds)
        {
            std::string why;
            bool taken = false;
            if (const auto genre = screenscript::ScriptAt<Game::GenreEntryView>(first, why); genre && genre->get_Data())
                taken = static_cast<bool>(m_Creation.genre = genre->get_Data());
            else if (const auto topic = screenscript::ScriptAt<Game::TopicEntryView>(first, why); topic && topic->get_Data())
                taken = static_cast<bool>(m_Creation.topic = topic->get_Data());
            else if (const auto platform = screenscript::ScriptAt<Game::PlatformEntryView>(first, why); platform && platform->get_Data() && platformSlot >= 0)
                taken = static_cast<bool>(m_Creation.platforms[static_cast<size_t>(platformSlot)] = platform->get_Data());
            if (taken && m_UnlistedNoted.insert(page.wanted).second)
                std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the creation panel's %s lists no %s, the strategy's pick: the first it lists is taken (said once for each)\n",
                             static_cast<long long>(m_Strategy.Week()), page.name, page.wanted.c_str());
            if (taken)
            {
                want.button = "the first row, for " + page.wanted;
                want.path = first + (Active(first + "/BuyButton") ? "/BuyButton" : "/RowButton");
                return want;
            }
        }
        want.button = "a row of " + page.wanted;
        want.path = rows + "?";
        return want;
    }

    TapDriver::Want TapDriver::CreationHomeTap(const Game::GameProject& project, const Game::ContractLocks& locks, bool genreDue, bool topicDue,
                                               int32_t platformSlot, Want want)
    {
        const CreationChoice& choice = m_Creation;
        const std::string choices = std::string(kCreationCard) + "Choices/";
        const std::string home = choices + "Home/";
        const int32_t size = IndexOf(kSizeTexts, 4, choice.size);
        // A size or audience the screen does not offer yet (its button
        // locked) stays as the panel has it.
        if (!locks.TextBLocked && size >= 0 && !Same(project.categoryText, choice.size) && Pressable(home + "Sizes/Size" + std::to_string(size)))
        {
            want.button = "Size" + std::to_string(size);
            want.path = home + "Sizes/" + want.button;
            return want;
        }
        const int32_t audience = IndexOf(kAudienceTexts, 3, choice.audience);
        if (!locks.TextALocked && audience >= 0 && !Same(project.audienceText, choice.audience) &&
            Pressable(home + "Audiences/Audience" + std::to_string(audience)))
        {
            want.button = "Audience" + std::to_string(audience);
            want.path = home + "Audiences/" + want.button;
            return want;
        }
        if (genreDue)
        {
            want.button = "Genre0";
            want.path = home + "Genres/Genre0";
            return want;
        }
        if (topicDue)
        {
            want.button = "TopicButton";
            want.path = home + "TopicButton";
            return want;
        }
        if (platformSlot >= 0)
        {
            want.button = "Platform" + std::to_string(platformSlot);
            want.path = home + "Platforms/" + want.button;
            return want;
        }
        // The option, on for a service game and off for any other, while the
        // home shows its toggle (none: the game is made without it).
        const bool optionOn = project.creation && project.creation->optionOn;
        if (optionOn != choice.service)
        {
            if (Pressable(home + "OptionToggle"))
            {
                want.button = "OptionToggle";
                want.path = home + want.button;
                return want;
            }
            if (choice.service)
                m_Creation.service = false;
        }
        // The cost the home shows against the cash the status bar shows: a
        // game whose cost is written in the warning colour is made a size
        // smaller while the panel offers one, as a player does on seeing it.
        // (The next smaller size the panel shows: a larger one may be researched before it.)
        int32_t smaller = locks.TextBLocked ? -1 : IndexOf(kSizeTexts, 4, project.categoryText) - 1;
        while (smaller >= 0 && !Pressable(home + "Sizes/Size" + std::to_string(smaller)))
            --smaller;
        m_SmallerSize = smaller;
        // So is one whose start the panel refuses once the choices are made
        // (its hint names a platform that cannot take the size).
        if (smaller >= 0 && (ReadNumber("shown-cost", kCreationPanel) > ReadNumber("cash", "") || !Pressable(choices + "StartButton")))
        {
            m_Creation.size = mrt::String::New(kSizeTexts[smaller]);
            // The option needs one of the two largest sizes: a smaller game is an ordinary one.
            if (Game::GameCreationPanel::GetSizeTier(m_Creation.size) < 3)
                m_Creation.service = false;
            want.button = "Size" + std::to_string(smaller);
            want.path = home + "Sizes/" + want.button;
            return want;
        }
        want.button = "StartButton";
        want.path = choices + "StartButton";
        return want;
    }
}
