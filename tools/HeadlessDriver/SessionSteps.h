#pragma once

// A player's whole session around the tapped career ("-drive-session"): while
// the tap driver plays, the session looks at each milestone as it comes (the
// new company, the first game's reviews, the first office move, the first
// hire, the yearly show's booking and result, the final score, the end
// dialog) and checks that the screens show it. Once the company has moved
// and hired (and, without a late career, been to its first yearly show,
// which invites from the eighth year on) the session takes the screens for
// the main menu's steps: a save, the load of that save from the load list,
// the language switched to German and back and, with "-drive-session-late
// FILE", the load of a career saved near its end (the slot file of another
// data folder, brought into the run's own), whose last year's show, final
// score and end dialog the tap driver then plays. After the end dialog's
// "Title screen" it starts a new company. Every step is a tap or key on the
// tap driver's path (real X events under "-drive-x-events"), each milestone
// a line "session: ..." on standard output and, with the X client, the
// window's picture in the run's documents folder ("session-NN-<what>.png").
// A yearly show the strategy books no stand at gets the first stand the
// cash covers. A step whose screen does not come ends the run with status 1
// naming it.

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>

namespace driver
{
    class HeadlessDriver;
    class TapDriver;
    class XEventRelay;

    class SessionSteps
    {
    public:
        SessionSteps(HeadlessDriver& strategy, TapDriver& taps, XEventRelay* relay, std::string lateSlotFile);

        // Before the tap driver's frame: true while the session has the
        // screens (the tap driver waits that frame).
        bool Frame();
        // The frames to come are drawn (a picture is due).
        bool WantsDrawing() const { return m_DrawFrames > 0; }
        // The new company after the career's end has started.
        bool Done() const { return m_Done; }
        const std::string& Failure() const { return m_Failure; }

    private:
        // A step, asked once a frame: true once done; it may fail the session.
        // Its frames count up from its first; it fails past its limit.
        struct Step
        {
            std::string what;
            std::function<bool(Step&)> run;
            int32_t limit = 600;
            int32_t frames = 0;
            int32_t phase = 0;
        };
        void Observe();
        // The yearly show's first stand, booked by the session when the
        // strategy books none.
        void BookFirstStand();
        void Push(std::string what, std::function<bool(Step&)> run, int32_t limit = 600);
        // The tap's input at the object's point now; false (the session
        // failed) when the object has no place on the screen.
        bool TapNow(const std::string& path);
        void Tap(const std::string& path);
        // The main menu's first page, opened by its button unless it is up.
        void OpenMenu();
        void Back();
        void WaitActive(const std::string& path, int32_t limit = 600);
        void WaitState(const std::string& state, int32_t limit = 600);
        void WaitFrames(int32_t frames);
        void Check(const std::string& what, std::function<std::string()> check);
        void Shot(const std::string& what);
        void Note(std::function<std::string()> text);
        void MenuSteps();
        void LateLoadSteps();
        void NewCompanySteps();
        bool Fail(const std::string& why);

        HeadlessDriver& m_Strategy;
        TapDriver& m_Taps;
        XEventRelay* m_Relay;
        std::string m_LateSlotFile;
        std::deque<Step> m_Steps;
        std::set<std::string> m_Seen;
        std::string m_Failure;
        bool m_Done = false;
        int32_t m_DrawFrames = 0;
        int32_t m_Shots = 0;
        bool m_StandBooked = false;
        // The staff the new company started with.
        double m_FirstStaff = 0;
        // The save's week and cash, and the company object it was made from.
        double m_SavedWeek = -1;
        double m_SavedCash = 0;
        const void* m_SavedCompany = nullptr;
        // The loaded company's as it first showed.
        double m_LoadedWeek = -1;
        double m_LoadedCash = 0;
        std::string m_Slot;
        std::string m_LateSlot;
    };
}
