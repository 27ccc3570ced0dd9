// The tapped mode's frame: input handed to the feeder, the settling after it,
// a screen that stays without a way on. The screens' decisions are by group:
// TapRows.cpp (the row table), TapPanels.cpp, TapCreation.cpp, TapOffice.cpp;
// what they share is TapScreens.h.

#include "tools/HeadlessDriver/TapScreens.h"

namespace driver
{
    using namespace taps;

    TapDriver::TapDriver(HeadlessDriver& driver) : m_Driver(driver), m_Strategy(driver.Strategy()), m_FrameSeconds(kPanelFrameSeconds) {}

    // The back end holds a bare pointer to m_Feeder, so it must be detached before the member
    // goes. A feeder that someone else has set in the meantime is left in place.
    TapDriver::~TapDriver()
    {
        if (appshell::WindowBackend* backend = appshell::WindowBackend::Current(); backend && backend->GetInputFeeder() == &m_Feeder)
            backend->SetInputFeeder(nullptr);
    }

    void TapDriver::Fail(const std::string& screen, const std::string& button, const std::string& why)
    {
        // m_Failure is still empty only on the first failure, so the picture shows the screen that
        // caused it. It has to be taken before the text is set below. A frame that cannot be read,
        // encoded or written is passed over, and the failure is still recorded.
        if (const char* shot = std::getenv("VZ_DRIVE_TAPS_SHOT"); shot && m_Failure.empty())
        {
            appshell::Image image;
            std::vector<uint8_t> bytes;
            if (appshell::WindowBackend* backend = appshell::WindowBackend::Current();
                backend && backend->ReadOffscreenFrame(image) && appshell::EncodePngImage(image, bytes))
                if (FILE* f = std::fopen(shot, "wb"))
                {
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                    std::fclose(f);
                }
        }
        // The first failure is kept and later ones are dropped. Once it is set, Frame does nothing
        // more and ForwardInput returns false.
        if (m_Failure.empty())
            m_Failure = "vezoz-player: -drive-taps: on the screen " + (screen.empty() ? std::string("(none)") : screen) + " (game week " +
                        std::to_string(m_Strategy.Week()) + "): " + why + ": " + button + "\n";
    }

    // ---- the frame ----

    void TapDriver::Press(const Want& want)
    {
        // Turns the want into input lines: the back key goes before a drag, a drag before a tap.
        // The records further down change only after the feeder has taken the lines, so a press
        // that fails counts as no input, hire, training or errand.
        std::string lines;
        std::string why;
        if (want.back)
            lines = screenscript::BackKeyLines();
        else if (want.drag)
        {
            std::string why;
            appshell::Point a{want.x, want.y}, b{want.toX, want.toY};
            lines = screenscript::DragLines(a, b, kDragSeconds, kPanelFrameSeconds);
        }
        else
        {
            appshell::Point point;
            bool placed = false;
            // The conversion of the origin serves only to learn whether the window can place a
            // point at all; its result is then overwritten with the want's own coordinates. If it
            // fails, the && stops there, placed stays false and why holds the reason.
            if (want.atPoint)
                placed = screenscript::WindowPointOfPixels(Vector3f(0, 0, 0), point, why) && ((point.x = want.x), (point.y = want.y), true);
            else if (GameObject* object = screenscript::FindObjectByPath(want.path))
            {
                placed = screenscript::WindowPointOfObject(*object, point, why);
                // What the tap meets there (a row out of its list's view meets what covers it).
                Vector3f pixels;
                if (Trace() && screenscript::ScreenPointOf(*object, pixels, why))
                    std::fprintf(stderr, "taps: the tap at %.0f,%.0f meets %s\n", pixels.x, pixels.y, FirstHitAt(pixels.x, pixels.y).c_str());
            }
            else
                why = "no object at " + want.path;
            if (!placed)
            {
                Fail(want.screen, want.button, "the button has no place on the screen (" + why + ")");
                return;
            }
            lines = screenscript::TapLines(point);
        }
        if (!m_Feeder.Load(lines))
        {
            Fail(want.screen, want.button, "the input feeder refused the input");
            return;
        }
        ++m_Inputs;
        // Raised here and not while deciding, because a decision may wait several frames for its
        // button and the flag would then claim a tap that had not gone out.
        if (want.pressed)
            *want.pressed = true;
        if (want.hires)
            ++m_Driver.YearCounts().hires;
        if (want.trains)
        {
            ++m_Driver.YearCounts().trainings;
            m_TrainingWanted.clear();
        }
        if (want.errand && !m_Errands.empty())
        {
            // Read before the erase, which removes the errand it looks at. Any other errand sets
            // the flag back to false.
            m_SearchAsked = m_Errands.front() == Errand::StaffSearch;
            m_Errands.erase(m_Errands.begin());
        }
        // Written on every press, so a tap anywhere else clears it.
        m_OfficeTapOut = want.office;
        m_Settle = kSettleFrames;
        m_LastButton = want.button;
        if (Trace())
            std::fprintf(stderr, "taps: week %lld %s: %s\n", static_cast<long long>(m_Strategy.Week()), want.screen.c_str(), want.button.c_str());
    }

    bool TapDriver::ForwardInput()
    {
        // Without a relay the back end reads the feeder itself, so there is nothing to forward and
        // the answer is just whether the run still stands.
        if (m_Relay == nullptr || !m_Failure.empty())
            return m_Failure.empty();
        if (!m_Relay->Forward(m_Feeder))
            Fail(ScreenState(), m_LastButton, m_Relay->Failure());
        return m_Failure.empty();
    }

    bool TapDriver::Feed(const std::string& lines)
    {
        // A refusal goes back to the caller as false and does not end the run through Fail. No
        // settling frames are set for this input either, unlike after Press.
        if (!m_Feeder.Load(lines))
            return false;
        ++m_Inputs;
        return true;
    }

    void TapDriver::Resumed()
    {
        // Time played by others must not count against the screen. The empty key makes the next
        // frame see the screen as changed, and -1 restarts the wait for a missing button.
        m_ScreenSince = appshell::GetClockSeconds();
        m_MissingSince = -1;
        m_ScreenKey.clear();
    }

    void TapDriver::Frame()
    {
        if (!m_Failure.empty())
            return;
        // Comes before the returns below, so that entries showing while input is going out or the
        // screens settle are noted too.
        NoteSideNotifications();
        // The short step is the default for each frame; only a running main screen, near the end,
        // replaces it.
        m_FrameSeconds = kPanelFrameSeconds;
        appshell::WindowBackend* backend = appshell::WindowBackend::Current();
        if (backend == nullptr || !backend->IsOpen())
        {
            Fail("", "a window", "the screens need a window or -offscreen");
            return;
        }
        // With a relay the input arrives as window-system events, so the back end is not given the
        // feeder as well.
        if (m_Relay == nullptr && backend->GetInputFeeder() != &m_Feeder)
            backend->SetInputFeeder(&m_Feeder);
        // One press at a time: the next decision waits until the last one has gone out completely.
        // The settling frames are counted only after that, so a long drag does not use them up.
        if (!m_Feeder.IsFinished())
            return;
        if (m_Settle > 0)
        {
            --m_Settle;
            return;
        }
        {
            const mrt::Ref<Game::GameDirector>& d = m_Strategy.Director();
            m_Polished = d && d->Company && m_Strategy.PolishedEnough();
        }
        const std::string state = ScreenState();
        // The career's end: the final score, then the end dialog, page by
        // page; the run is over once the dialog has closed.
        if (m_CareerEnd == CareerEnd::FinalScore && state == Name(Game::UiStateNames::EndDialog))
            m_CareerEnd = CareerEnd::EndDialog;
        else if (m_CareerEnd == CareerEnd::EndDialog && state != Name(Game::UiStateNames::EndDialog))
        {
            // Nothing more is tapped: the title's buttons belong to the next game.
            m_CareerEnd = CareerEnd::Over;
            return;
        }
        if (m_CareerEnd == CareerEnd::Over)
            return;
        // The final score screen itself is exempt here; if it stays up, the check on an unchanged
        // screen further down ends the run.
        if (m_CareerEnd == CareerEnd::FinalScore && state != Name(Game::UiStateNames::FinalScore) &&
                 m_Strategy.Week() - m_FinalScoreWeek > kMonthWeeks)
        {
            Fail(state, "the end dialog", "a game month went by after the final score without the end dialog");
            return;
        }
        // Must come before Decide, so that the handlers start from cleared flags and a fresh list
        // time. The reset hangs on a change of state: a screen that stays in the same state keeps
        // what was done on it.
        if (state != m_LastState)
        {
            // A screen opened anew is answered anew.
            m_LastState = state;
            m_StageWeights.clear();
            m_SliderDrags.fill(0);
            m_FinalScoreNoted = m_GameOverNoted = m_OfferTapped = m_CandidateTapped = false;
            m_RowTapped = m_TopicEntryTapped = false;
            m_TopicDragFrom.clear();
            m_TopicTaken.clear();
            m_TopicsOutOfReach = false;
            m_TabTappedFor.clear();
            m_ListShownSince = appshell::GetClockSeconds();
            // What the research screen starts is decided as it opens, for the week it opens in.
            if (state == Name(Game::UiStateNames::ResearchChoice))
                m_ResearchWanted = m_Strategy.ResearchPick();
        }
        const Want want = Decide();
        const double now = appshell::GetClockSeconds();
        // The screen as a person sees it change: its state, the week, the
        // step of the game being made and the games out.
        const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
        const Game::Company* company = director ? director->Company.Get() : nullptr;
        // For example "Main Screen|12|2|3|0|" is week 12, creation step 2, three games out and no
        // notifications queued; -1 stands for a part that does not exist yet. The button is left
        // out on purpose of the count: tapping different buttons without any effect is no progress
        // and still runs into the limit below.
        const std::string key = want.screen + "|" + std::to_string(m_Strategy.Week()) + "|" + std::to_string(director ? director->CreationStep : -1) + "|" +
                                std::to_string(company && company->releasedGames ? company->releasedGames->Count() : -1) + "|" +
                                std::to_string(company && company->notificationQueue ? company->notificationQueue->Count() : -1) + "|" + want.progress;
        if (key != m_ScreenKey)
        {
            m_ScreenKey = key;
            m_ScreenSince = now;
        }
        else if (now - m_ScreenSince > kMonthSeconds)
        {
            // Names the button pressed last, since that is the one that led nowhere, or the wanted
            // one if nothing has been pressed yet. The check stands before the wait branch, so a
            // screen that only ever asks to wait is stopped too.
            Fail(want.screen, m_LastButton.empty() ? want.button : m_LastButton, "the screen stayed a game month without a way on after");
            return;
        }
        if (want.wait)
        {
            // No button is being looked for, so an earlier search does not go on counting through
            // the wait.
            m_MissingSince = -1;
            // While the game just runs, the driver's own step.
            if (want.screen == "Main Screen" && director && !director->IsPausedByInterface)
                m_FrameSeconds = m_Driver.FrameSeconds();
            return;
        }
        // Only a tap on an object's path can be checked for its button; the back key, a point and
        // a drag go straight to Press.
        if (!want.back && !want.atPoint && !want.drag && !Pressable(want.path))
        {
            // The time counts for one path on one screen. Looking for another button starts it
            // again, so a screen still building up is not failed for the sum of several short
            // waits.
            const std::string missing = want.screen + "|" + want.path;
            if (missing != m_MissingKey || m_MissingSince < 0)
            {
                m_MissingKey = missing;
                m_MissingSince = now;
            }
            else if (now - m_MissingSince > kMissingSeconds)
                Fail(want.screen, want.button, "the screen shows no button to tap");
            return;
        }
        // The button is there, so if the same one goes missing later it gets the full time again.
        m_MissingSince = -1;
        Press(want);
    }
}
