#pragma once

// "-drive-panel-rounds N" after a tapped career: every screen of the UI
// state host but the game's own (each panel the state table shows), then
// every dialog the game opens beside them (its questions and confirmations,
// the notices and their pages, the slot lists, the copy choice, the slot
// menu and the transfer dialog), opened and closed again, N rounds over, a
// few frames each way, with the game's clock held. A dialog closes the way a
// player closes it (its own button, its back route), so what its answer
// runs is in the rounds too. The live heap after the tenth round and after
// the last must differ by less than 1 %: a panel or a dialog that kept
// something of each showing (a listener, a row, a face, a routine) grows it
// round by round. A growth of 1 % or more is looked at again over as many
// rounds more: the GL driver may keep a deleted picture's memory for a while
// (seen with a 1280 x 720 colour and depth pair, about 7.4 MB, held or let go
// depending on timing), which shows as one step, not as rounds that grow.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/flow/AppRoot.h"

namespace driver
{
    class PanelRounds
    {
    public:
        static constexpr int32_t kMeasuredRound = 10;
        static constexpr double kAllowedGrowth = 0.01;

        // One screen or dialog of a round: how it opens, whether it shows,
        // and one closing step (a tap on its button, its back route), taken
        // again each frame while it still shows (a typed body hurried first,
        // one page turned a tap).
        struct Step
        {
            std::string name;
            bool isScreen = false;
            std::function<void()> open;
            std::function<bool()> shown;
            std::function<void()> close;
        };

        // The root is the running game's: its panel host opens the dialogs.
        PanelRounds(int32_t rounds, const mrt::Ref<Game::AppRoot>& root);

        // One frame's step; true once the last round is done or the rounds
        // cannot go on (Failure says why).
        bool Frame();
        const std::string& Failure() const { return m_Failure; }
        // "panel rounds: ..." with the two heap figures (and the third of
        // the rounds that looked again), and the failure line when the heap
        // grew too much.
        std::string Report() const;
        bool HeapKept() const;

        // Whether the heap held over the rounds: the heap after the tenth
        // round and after the last grew by less than 1 %, or, looked at again
        // over as many rounds more, it did not grow by 1 % again (a step, not
        // a growth round by round). again < 0: not looked at again.
        static bool HeapHeld(double tenth, double last, double again);

        size_t ScreenCount() const { return m_ScreenCount; }
        size_t DialogCount() const { return m_Steps.size() - m_ScreenCount; }

        // The bytes the heap holds now: the sanitizer's count where it owns
        // the heap, else the C library's.
        static double LiveHeapBytes();

    private:
        bool Fail(const std::string& why);
        std::string Where() const;

        int32_t m_Rounds;
        bool m_Done = false;
        int32_t m_Round = 0;
        size_t m_Step = 0;
        // Frames left before the next look at the step.
        int32_t m_Wait = 0;
        bool m_Open = false;
        bool m_Closing = false;
        // Closing steps taken on the step that still shows.
        int32_t m_CloseTries = 0;
        std::vector<Step> m_Steps;
        size_t m_ScreenCount = 0;
        double m_TenthBytes = 0;
        double m_LastBytes = 0;
        // The round the rounds end at: the last asked for, or, when the heap
        // grew by 1 % by then, as many rounds again.
        int32_t m_EndRound = 0;
        double m_AgainBytes = -1;
        std::string m_Failure;
    };
}
