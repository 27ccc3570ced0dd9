#include "tools/HeadlessDriver/PanelRounds.h"

#include <malloc.h>

#include <cstdio>

#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Allocator/SanitizerBuild.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

// The sanitizer runtime's count of the bytes its heap holds (gcc ships no
// header that declares it); weak, for the plain build.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace driver
{
    namespace
    {
        // Frames a screen shows, and the game's screen after it.
        constexpr int32_t kFramesEachWay = 3;
    }

    PanelRounds::PanelRounds(int32_t rounds) : m_Rounds(rounds)
    {
        for (const char16_t* name : Game::UiStateNames())
            if (std::u16string_view(name) != Game::UiStateNames::InGame)
                m_Screens.emplace_back(name);
    }

    double PanelRounds::LiveHeapBytes()
    {
        if (VzSanitizerHeapInUse() && &__sanitizer_get_current_allocated_bytes != nullptr)
            return static_cast<double>(__sanitizer_get_current_allocated_bytes());
        const struct mallinfo2 info = mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd);
    }

    bool PanelRounds::Frame()
    {
        if (m_Done)
            return true;
        if (m_Wait > 0)
        {
            --m_Wait;
            return false;
        }
        if (!m_Open && m_Screen == 0)
        {
            // Between two rounds: every screen is closed again.
            if (m_Round == kMeasuredRound)
                m_TenthBytes = LiveHeapBytes();
            if (m_Round == m_Rounds)
            {
                m_LastBytes = LiveHeapBytes();
                m_Done = true;
                return true;
            }
        }
        const mrt::Ref<Game::UiStateHost> host = Game::UiStateHost::Current();
        if (!host || !host->machine)
            return Fail("the screens have no UI state host");
        const std::u16string& screen = m_Screens[m_Screen];
        if (!m_Open)
        {
            host->machine->ChangeState(mrt::String::New(screen));
            m_Open = true;
            m_Wait = kFramesEachWay;
            return false;
        }
        // Shown for its frames: it is the host's state by now.
        const mrt::Ref<mrt::String> shown = host->machine->get_CurrentStateName();
        if (!shown || shown->View() != screen)
            return Fail("in round " + std::to_string(m_Round + 1) + " the screen " + mrt::ToUtf8(mrt::String::New(screen)) +
                        " did not open (the host shows " + (shown ? mrt::ToUtf8(shown) : std::string("none")) + ")");
        host->machine->ChangeState(mrt::Str(Game::UiStateNames::InGame));
        m_Open = false;
        m_Wait = kFramesEachWay;
        if (++m_Screen == m_Screens.size())
        {
            m_Screen = 0;
            ++m_Round;
        }
        return false;
    }

    bool PanelRounds::Fail(const std::string& why)
    {
        m_Failure = "vezoz-player: -drive-panel-rounds: " + why + "\n";
        m_Done = true;
        return true;
    }

    bool PanelRounds::HeapKept() const { return m_LastBytes - m_TenthBytes < m_TenthBytes * kAllowedGrowth; }

    std::string PanelRounds::Report() const
    {
        char line[320];
        std::snprintf(line, sizeof line,
                      "panel rounds: %d of %zu screens, live heap after round %d: %.0f bytes, after round %d: %.0f bytes (%+.3f %%)\n", m_Rounds,
                      m_Screens.size(), kMeasuredRound, m_TenthBytes, m_Rounds, m_LastBytes,
                      m_TenthBytes > 0 ? (m_LastBytes - m_TenthBytes) / m_TenthBytes * 100.0 : 0.0);
        std::string text = line;
        if (!HeapKept())
            text += "vezoz-player: -drive-panel-rounds: the live heap grew by 1 % or more between round " + std::to_string(kMeasuredRound) + " and round " +
                    std::to_string(m_Rounds) + "\n";
        return text;
    }
}
