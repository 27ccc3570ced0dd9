// The tapped mode's decisions on the flow states' panels: the development
// stages, the release and its reviews, the career's end, the yearly show,
// the staff search and hire, research and training, and the notifications.

#include "tools/HeadlessDriver/TapScreens.h"

namespace driver
{
    using namespace taps;

    TapDriver::Want TapDriver::DecideStage(const std::string& state)
    {
        // A stage whose areas ask for a member goes on only with a face on
        // each: the strategy's member for each area (as the direct driver
        // puts the team on, from the areas and their sliders as the panel
        // shows them) is dragged from the staff row onto its slot; an area
        // the strategy gives nobody takes the row's first face.
        std::vector<mrt::Ref<mrt::String>> picks;
        {
            std::string why;
            const auto panel = screenscript::ScriptAt<Game::DevelopmentStagePanel>(kStagePanel, why);
            if (panel && panel->focusItems)
            {
                Want drag;
                if (StageSliderDrag(*panel, state, drag))
                    return drag;
                const std::vector<double> sliders = panel->GetSliderPercentages();
                auto areas = mrt::New<Game::GameDirector::AreaList>();
                for (int32_t i = 0; i < panel->focusItems->Count(); ++i)
                {
                    const mrt::Ref<Game::ConfigurationItem>& item = (*panel->focusItems)[i];
                    auto shown = mrt::New<Game::ConfigurationItem>();
                    shown->id = item ? item->id : nullptr;
                    shown->Rating = static_cast<size_t>(i) < sliders.size() ? sliders[static_cast<size_t>(i)] : 0.0;
                    areas->Add(shown);
                }
                picks = m_Strategy.StageStaff(areas);
            }
        }
        Want face;
        if (StageFaceDrag(state, picks, face))
            return face;
        if (Trace())
        {
            std::string why;
            if (const auto panel = screenscript::ScriptAt<Game::DevelopmentStagePanel>(kStagePanel, why))
            {
                const std::vector<double> values = panel->GetSliderPercentages();
                std::fprintf(stderr, "taps: the stage's sliders stand at");
                for (const double value : values)
                    std::fprintf(stderr, " %.1f", value);
                std::fprintf(stderr, "\n");
            }
        }
        return Tap(state, "ConfirmButton", kStageConfirm);
    }

    bool TapDriver::StageSliderDrag(Game::DevelopmentStagePanel& panel, const std::string& state, Want& drag)
    {
        // The strategy weighs the stage's areas once, as the direct
        // driver does, and each area's slider is dragged to its
        // weight (the panel makes the three into shares).
        if (m_StageWeights.empty())
        {
            const mrt::Ref<Game::GameDirector::AreaList> weighed = m_Strategy.AnswerInterview(panel.focusItems);
            for (const mrt::Ref<Game::ConfigurationItem>& answer : *weighed)
                m_StageWeights.push_back(answer ? answer->Rating : -1.0);
        }
        const std::vector<double> values = panel.GetSliderPercentages();
        for (size_t i = 0; i < values.size() && i < m_StageWeights.size() && i < m_SliderDrags.size(); ++i)
        {
            if (m_StageWeights[i] < 0 || std::fabs(values[i] - m_StageWeights[i]) <= kSliderTolerance || m_SliderDrags[i] >= kSliderTries)
                continue;
            if (SliderDrag(std::string(kStageCard) + "FocusSliders/Focus Sliders/Focus" + std::to_string(i) + "/Focus Slider", m_StageWeights[i] / 100.0,
                           drag))
            {
                ++m_SliderDrags[i];
                drag.screen = state;
                drag.button = "the knob of Focus" + std::to_string(i) + ", to " + std::to_string(static_cast<int>(std::lround(m_StageWeights[i])));
                drag.progress = "focus" + std::to_string(i) + "|" + std::to_string(m_SliderDrags[i]);
                return true;
            }
        }
        return false;
    }

    bool TapDriver::StageFaceDrag(const std::string& state, const std::vector<mrt::Ref<mrt::String>>& picks, Want& w) const
    {
        const std::string area = std::string(kStageCard) + "StaffArea/";
        for (int32_t i = 0; i < 8; ++i)
        {
            const std::string slot = area + "FocusSlot" + std::to_string(i);
            if (!Active(slot))
                continue;
            const mrt::Ref<mrt::String> pick = static_cast<size_t>(i) < picks.size() ? picks[static_cast<size_t>(i)] : nullptr;
            const std::string held = ReadText("slot-member", slot);
            if (!pick && !held.empty())
                continue;
            // The strategy's member's face, else (nobody picked, or the
            // row shows no face of the pick) the row's first for an empty
            // slot. The row's places all bear one name: each is told by
            // the member its face shows.
            GameObject* from = nullptr;
            GameObject* first = nullptr;
            bool placed = false;
            for (GameObject* shown : RowFaces(area + "StaffArea2/StaffContainer"))
            {
                if (!first)
                    first = shown;
                const auto card = pick ? FaceOn(*shown) : nullptr;
                const mrt::Ref<Game::Character> member = card ? card->get_Character() : nullptr;
                if (!member || !mrt::String::Equals(member->id, pick))
                    continue;
                if (member->name && held == member->name->ToUtf8())
                    placed = true;
                else
                    from = shown;
                break;
            }
            if (placed)
                continue;
            if (!from && held.empty())
                from = first;
            GameObject* to = screenscript::FindObjectByPath(slot);
            appshell::Point a, b;
            std::string why;
            if (!from || !to || !screenscript::WindowPointOfObject(*from, a, why) || !screenscript::WindowPointOfObject(*to, b, why))
                continue;
            w.screen = state;
            w.button = "a face onto FocusSlot" + std::to_string(i);
            w.drag = true;
            w.x = a.x;
            w.y = a.y;
            w.toX = b.x;
            w.toY = b.y;
            w.progress = "slot" + std::to_string(i) + "|" + held;
            return true;
        }
        return false;
    }

    TapDriver::Want TapDriver::DecideReleaseReport(const std::string& state)
    {
        return TapOrBeside(state, "ReleaseButton", kReportRelease, "a tap beside the report");
    }

    TapDriver::Want TapDriver::DecideReviews(const std::string& state)
    {
        return TapOrBeside(state, "ContinueButton", kReviewsContinue, "a tap beside the reviews");
    }

    TapDriver::Want TapDriver::DecideFinalScore(const std::string& state)
    {
        // The career's end: the final score is kept as it shows.
        if (!m_FinalScoreNoted)
        {
            m_FinalScoreNoted = true;
            m_Driver.NoteFinalScore();
        }
        if (m_CareerEnd == CareerEnd::Playing)
        {
            m_CareerEnd = CareerEnd::FinalScore;
            m_FinalScoreWeek = m_Strategy.Week();
        }
        return TapOrBeside(state, "ContinueButton", kFinalContinue, "a tap beside the final score");
    }

    TapDriver::Want TapDriver::DecideEndDialog(const std::string& state)
    {
        if (!m_GameOverNoted)
        {
            m_GameOverNoted = true;
            m_Driver.NoteGameOver();
        }
        // The closing story, page by page: a page's button comes once its
        // text has typed out (a tap on the card hurries it). The last page
        // offers to play on from the last office move's save or to leave:
        // the career is over, so the player leaves to the title (playing
        // on would load a company of years ago over the one just ended).
        std::string why;
        const auto dialog = screenscript::ScriptAt<Game::GameEndDialog>(kEndDialog, why);
        Want w = Active(kEndSecondary)  ? Tap(state, "SecondaryButton", kEndSecondary)
                 : Active(kEndPrimary) ? Tap(state, "PrimaryButton", kEndPrimary)
                                       : Tap(state, "the card, to hurry its text", kEndCard);
        w.progress = "page" + std::to_string(dialog ? dialog->get_PageIndex() : -1);
        return w;
    }

    TapDriver::Want TapDriver::DecideYearlyBooking(const std::string& state)
    {
        // The yearly show: the stand the strategy books, then the confirm.
        const std::string offers = std::string(kBookingCard) + "Offers/ListItem";
        const int32_t pick = m_Strategy.YearlyOfferIndex();
        if (pick >= 0 && !m_OfferTapped)
        {
            Want w = Tap(state, "the stand " + std::to_string(pick), offers + std::to_string(pick) + "/RowButton");
            w.pressed = &m_OfferTapped;
            return w;
        }
        // No stand the strategy books, or one the cash does not cover (the
        // confirm stays off): the booking is left with the back key, booking nothing.
        if (Active(std::string(kBookingCard) + "ConfirmButton") && !Pressable(std::string(kBookingCard) + "ConfirmButton"))
            return BackKey(state, "the back key, booking no stand");
        return Tap(state, "ConfirmButton", std::string(kBookingCard) + "ConfirmButton");
    }

    TapDriver::Want TapDriver::DecideYearlyResult(const std::string& state)
    {
        if (Active(kResultContinue))
            return Tap(state, "ContinueButton", kResultContinue);
        return Waiting(state, "ContinueButton");
    }

    TapDriver::Want TapDriver::DecideStaffSearch(const std::string& state)
    {
        // Only the search the strategy asked for at the hire spot is
        // booked: one the office opened by itself (a tap on the office
        // met the hire spot lying over it) is left with the back key.
        const bool asked = m_SearchAsked;
        m_SearchAsked = false;
        if (!asked || m_Strategy.StaffSearchSlider() < 0)
            return BackKey(state, "the back key, booking no search");
        return Tap(state, "ConfirmButton", kSearchConfirm);
    }

    TapDriver::Want TapDriver::DecideHireCandidate(const std::string& state)
    {
        // The candidates of a finished search: the one the strategy hires, then the confirm.
        const std::string rows = std::string(kCandidatesCard) + "List/ListItem";
        std::string why;
        const auto panel = screenscript::ScriptAt<Game::HireCandidatePanel>("Development Canvas/Hire Candidate", why);
        const int32_t pick = panel && panel->candidates ? m_Strategy.CandidateIndex(*panel->candidates) : -1;
        // The row is picked while the panel holds no pick: a dialog that
        // came over the panel shows it again with new candidates and none
        // picked.
        const bool picked = panel && panel->candidate;
        if (pick >= 0 && !picked)
        {
            Want w = Tap(state, "the candidate " + std::to_string(pick), rows + std::to_string(pick));
            w.pressed = &m_CandidateTapped;
            return w;
        }
        // None the strategy pays for: the panel is left with the back key, hiring nobody.
        if (pick < 0 && !picked)
            return BackKey(state, "the back key, hiring nobody");
        Want w = Tap(state, "ConfirmButton", std::string(kCandidatesCard) + "ConfirmButton");
        // The hire the strategy made, for the year's line.
        w.hires = picked;
        return w;
    }

    TapDriver::Want TapDriver::PickFromSections(const std::string& screen, const std::string& card, const std::string& page, const std::string& id,
                                                bool& tapped)
    {
        Want want;
        want.screen = screen;
        const std::string strip = card + page + "Strip";
        const double now = appshell::GetClockSeconds();
        for (int32_t section = 0; section < kMaxSections && !tapped; ++section)
        {
            const std::string rows = strip + "/Content/Section" + std::to_string(section) + "/ListItem";
            for (int32_t i = 0; i < kMaxRows; ++i)
            {
                const std::string row = rows + std::to_string(i);
                if (!Active(row) || ReadText("row-model", row) != id)
                    continue;
                // A tab once tapped that leaves the row at the strip's edge (the
                // strip ends there): the row is tapped where it stands.
                if (!InStripView(strip, row) && m_TabTappedFor != row)
                {
                    m_TabTappedFor = row;
                    // The strip scrolls sideways to the section its tab names.
                    want.button = "Tab" + std::to_string(section) + ", to the row of " + id;
                    want.path = card + page + "Tabs/Tab" + std::to_string(section);
                    want.progress = "tab" + std::to_string(section);
                    return want;
                }
                want.button = "the row of " + id;
                want.path = row;
                want.pressed = &tapped;
                return want;
            }
        }
        if (tapped)
        {
            want.button = "ConfirmButton";
            want.path = card + "ConfirmButton";
            return want;
        }
        // The sections come a frame or a few apart: the list is looked at
        // whole before the screen counts as not listing the row.
        if (now - m_ListShownSince < kListFillSeconds)
        {
            want.button = "the row of " + id;
            want.wait = true;
            return want;
        }
        if (Trace())
            for (int32_t section = 0; section < kMaxSections; ++section)
                for (int32_t i = 0; i < kMaxRows; ++i)
                    if (const std::string row = strip + "/Content/Section" + std::to_string(section) + "/ListItem" + std::to_string(i); Active(row))
                        std::fprintf(stderr, "taps: %s lists %s at %s\n", screen.c_str(), ReadText("row-model", row).c_str(), row.c_str());
        if (m_UnlistedRows.insert(screen + "|" + id).second)
            std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the %s lists no %s, the strategy's pick: left out (said once)\n",
                         static_cast<long long>(m_Strategy.Week()), screen.c_str(), id.c_str());
        want.button = "the back key";
        want.back = true;
        return want;
    }

    TapDriver::Want TapDriver::DecideResearchChoice(const std::string&)
    {
        const std::string screen = "Research Choice";
        const std::string card = kResearchCard;
        Want want;
        want.screen = screen;
        if (!m_ResearchWanted.researcher)
        {
            // Nothing the strategy would start (a member went busy): closed again.
            want.button = "the back key";
            want.back = true;
            return want;
        }
        if (m_TopicsOutOfReach && !m_ResearchWanted.item && !Active(card + "TopicPage"))
        {
            m_TopicsOutOfReach = false;
            m_TabTappedFor.clear();
            m_ResearchWanted = m_Strategy.ResearchPick(false);
            m_RowTapped = false;
            if (!m_ResearchWanted.researcher)
            {
                want.button = "the back key";
                want.back = true;
                return want;
            }
        }
        if (m_ResearchWanted.item)
            return PickFromSections(screen, card, "HomePage/", IdText(m_ResearchWanted.item->Id), m_RowTapped);
        // A topic: its entry on the home page opens the topic page, whose row
        // of the topic is tapped until the panel holds it, then the confirm.
        const std::string topicPage = card + "TopicPage";
        std::string why;
        const auto panel = screenscript::ScriptAt<Game::ResearchChoicePanel>(kResearchPanel, why);
        const mrt::Ref<Game::Topic> selected = panel ? panel->GetSelectedTopic() : nullptr;
        if (selected && (IdText(selected->id) == IdText(m_ResearchWanted.topicId) || IdText(selected->id) == m_TopicTaken))
        {
            want.button = "ConfirmButton";
            want.path = card + "ConfirmButton";
            return want;
        }
        if (!Active(topicPage))
        {
            const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
            const mrt::Ref<Game::ResearchItem> entry = director ? director->GetTopicResearchItem() : nullptr;
            if (!entry)
            {
                want.button = "the back key";
                want.back = true;
                return want;
            }
            if (m_TopicEntryTapped)
            {
                // The page comes up after the tap.
                want.button = "TopicPage";
                want.wait = true;
                return want;
            }
            return PickFromSections(screen, card, "HomePage/", IdText(entry->Id), m_TopicEntryTapped);
        }
        return TopicRowTap(screen, topicPage, want);
    }

    TapDriver::Want TapDriver::TopicRowTap(const std::string& screen, const std::string& topicPage, Want want)
    {
        const std::string topicId = m_TopicTaken.empty() ? IdText(m_ResearchWanted.topicId) : m_TopicTaken;
        const std::string rows = topicPage + "/List/Viewport/Content/ListItem";
        const std::string viewport = topicPage + "/List/Viewport";
        for (int32_t i = 0; i < kMaxRows; ++i)
        {
            const std::string row = rows + std::to_string(i);
            if (!Active(row) || ReadText("row-model", row) != topicId)
                continue;
            Want drag;
            if (ScrollIntoView(viewport, row, drag))
            {
                if (drag.progress != m_TopicDragFrom)
                {
                    m_TopicDragFrom = drag.progress;
                    drag.screen = screen;
                    drag.button = "the topic list, to the row of " + topicId;
                    return drag;
                }
                // A list that a drag did not move (it stops short of its last
                // rows) keeps the row out of reach: the lowest row in view is
                // taken in its place, and the run says so once.
                for (int32_t j = i - 1; j >= 0 && m_TopicTaken.empty(); --j)
                {
                    const std::string shown = rows + std::to_string(j);
                    Want probe;
                    // A topic the company knows or researches shows, but takes no tap.
                    if (!Pressable(shown + "/RowButton") || ScrollIntoView(viewport, shown, probe))
                        continue;
                    if (m_UnlistedRows.insert(screen + "|scroll").second)
                        std::fprintf(stderr,
                                     "vezoz-player: -drive-taps: in game week %lld the research screen's topic list does not scroll to the row of %s: the lowest row in view is taken (said once)\n",
                                     static_cast<long long>(m_Strategy.Week()), topicId.c_str());
                    m_TopicTaken = ReadText("row-model", shown);
                    want.wait = true;
                    return want;
                }
            }
            if (drag.drag)
            {
                // No topic in reach: the strategy's item in its place, from the home page.
                NoteTopicsOutOfReach(topicId);
                want.button = "the back key, to the items";
                want.back = true;
                return want;
            }
            want.button = "the row of " + topicId;
            want.path = row + "/RowButton";
            return want;
        }
        // The topic drawn is not among the page's: its first row, once the page has filled.
        if (m_TopicTaken.empty() && appshell::GetClockSeconds() - m_ListShownSince >= 2 * kListFillSeconds)
        {
            for (int32_t i = 0; i < kMaxRows; ++i)
                if (const std::string row = rows + std::to_string(i); Pressable(row + "/RowButton"))
                {
                    Want probe;
                    if (ScrollIntoView(viewport, row, probe))
                        continue;
                    m_TopicTaken = ReadText("row-model", row);
                    want.wait = true;
                    return want;
                }
            NoteTopicsOutOfReach(topicId);
            want.button = "the back key, to the items";
            want.back = true;
            return want;
        }
        want.button = "the row of " + topicId;
        want.wait = true;
        return want;
    }

    void TapDriver::NoteTopicsOutOfReach(const std::string& topicId)
    {
        m_TopicsOutOfReach = true;
        if (m_UnlistedRows.insert("Research Choice|out of reach").second)
            std::fprintf(stderr,
                         "vezoz-player: -drive-taps: in game week %lld the research screen's topic page has no topic in reach for %s (its list does not scroll to its further rows): an item is researched in its place (said once)\n",
                         static_cast<long long>(m_Strategy.Week()), topicId.c_str());
    }

    TapDriver::Want TapDriver::DecideStaffResearch(const std::string&)
    {
        Want want;
        want.screen = "Staff Research";
        if (m_TrainingWanted.empty())
        {
            want.button = "the back key";
            want.back = true;
            return want;
        }
        Want pick = PickFromSections(want.screen, kStaffResearchCard, "Pages/", m_TrainingWanted, m_RowTapped);
        if (m_RowTapped && pick.button == "ConfirmButton" && !Pressable(pick.path) &&
            appshell::GetClockSeconds() - m_ListShownSince > kListFillSeconds + kMissingSeconds / 2)
        {
            // The row took no pick (the member the panel opened for cannot
            // take it): closed without it, and the run says so once.
            if (m_UnlistedRows.insert("Staff Research|no pick|" + m_TrainingWanted).second)
                std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the staff research took no pick of %s: left out (said once)\n",
                             static_cast<long long>(m_Strategy.Week()), m_TrainingWanted.c_str());
            m_TrainingWanted.clear();
            want.button = "the back key";
            want.back = true;
            return want;
        }
        if (m_RowTapped && pick.button == "ConfirmButton")
        {
            // Booked: the training line counts it, and the next opening books anew.
            pick.trains = true;
        }
        return pick;
    }

    TapDriver::Want TapDriver::DecideNotificationDialog(const std::string&)
    {
        Want want;
        want.screen = "Notification Dialog";
        const std::string replies = std::string(kNoticeContent) + "Replies/Reply";
        int32_t shown = 0;
        while (shown < 4 && Active(replies + std::to_string(shown)))
            ++shown;
        if (shown == 0)
        {
            // The body still types: a tap on the card hurries it, and then continues.
            want.button = "ContinueButton";
            want.path = std::string(kNoticeContent) + "ContinueButton";
            return want;
        }
        int32_t index = 0;
        const mrt::Ref<Game::Notification> notification = ShownNotification(shown);
        if (shown > 1 && notification)
            index = m_Strategy.ChooseAnswer(*notification);
        if (Trace())
            std::fprintf(stderr, "taps: the notification %s of %d replies (cash %.0f)\n", notification ? IdText(notification->header).c_str() : "(not known)",
                         shown, m_Strategy.Director() && m_Strategy.Director()->Company ? m_Strategy.Director()->Company->cash : 0.0);
        want.button = "Reply" + std::to_string(index);
        want.path = replies + std::to_string(index);
        return want;
    }

    void TapDriver::NoteSideNotifications()
    {
        // A handful is enough: the dialog opens as its entry leaves the bar.
        constexpr size_t kKept = 16;
        std::string why;
        const auto bar = screenscript::ScriptAt<Game::SideNotificationBar>(kSideBar, why);
        if (!bar)
            return;
        for (const mrt::Ref<Game::SideNotificationEntry>& entry : bar->Visible())
        {
            if (!entry || !entry->notification)
                continue;
            const auto known = std::find_if(m_SideNotifications.begin(), m_SideNotifications.end(),
                                            [&](const mrt::Ref<Game::Notification>& n) { return n.Get() == entry->notification.Get(); });
            if (known != m_SideNotifications.end())
                continue;
            m_SideNotifications.push_back(entry->notification);
            if (m_SideNotifications.size() > kKept)
                m_SideNotifications.erase(m_SideNotifications.begin());
        }
    }

    mrt::Ref<Game::Notification> TapDriver::ShownNotification(int32_t replies) const
    {
        // The notification whose header the dialog shows and whose replies it
        // offers: the tapped one, else the newest the side bar showed.
        std::string why;
        const auto dialog = screenscript::ScriptAt<Game::NotificationDialog>(kNoticeDialog, why);
        const mrt::Ref<mrt::String> header = dialog && dialog->headerText ? dialog->headerText->text : nullptr;
        const auto fits = [&](const mrt::Ref<Game::Notification>& n) {
            return n && (ReplyCount(*n) == replies || (replies == 1 && ReplyCount(*n) == 0)) && (!header || mrt::String::Equals(n->header, header));
        };
        if (fits(m_OpenedNotification))
            return m_OpenedNotification;
        if (!header)
            return nullptr;
        for (auto n = m_SideNotifications.rbegin(); n != m_SideNotifications.rend(); ++n)
            if (fits(*n))
                return *n;
        return nullptr;
    }
}
