#pragma once

// "-drive-panel-rounds N" after a tapped career: every screen of the UI
// state host but the game's own (each panel the state table shows) opened
// and closed again, N rounds over, a few frames each way, with the game's
// clock held. The live heap after the tenth round and after the last must
// differ by less than 1 %: a panel that kept something of each showing (a
// listener, a row, a face, a routine) grows it round by round.

#include <cstdint>
#include <string>
#include <vector>

namespace driver
{
    class PanelRounds
    {
    public:
        static constexpr int32_t kMeasuredRound = 10;
        static constexpr double kAllowedGrowth = 0.01;

        explicit PanelRounds(int32_t rounds);

        // One frame's step; true once the last round is done or the rounds
        // cannot go on (Failure says why).
        bool Frame();
        const std::string& Failure() const { return m_Failure; }
        // "panel rounds: ..." with the two heap figures, and the failure
        // line when the heap grew too much.
        std::string Report() const;
        bool HeapKept() const;

        // The bytes the heap holds now: the sanitizer's count where it owns
        // the heap, else the C library's.
        static double LiveHeapBytes();

    private:
        bool Fail(const std::string& why);

        int32_t m_Rounds;
        bool m_Done = false;
        int32_t m_Round = 0;
        size_t m_Screen = 0;
        // Frames left of the screen's showing (opening) or of the game's
        // screen after it (closing).
        int32_t m_Wait = 0;
        bool m_Open = false;
        std::vector<std::u16string> m_Screens;
        double m_TenthBytes = 0;
        double m_LastBytes = 0;
        std::string m_Failure;
    };
}
