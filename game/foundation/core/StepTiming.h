#pragma once

// Times named steps of the game's frame for a benchmark that asks for it.
// Without an installed sink a step costs one load and a branch, and nothing
// the game computes depends on whether it is timed.

#include <cstdint>

namespace Game::StepTiming
{
    // One timed step as it ends: its whole time, and the part of it that no
    // step timed inside it took (both in nanoseconds).
    using Sink = void (*)(const char* step, int64_t totalNs, int64_t ownNs);

    // Installs the sink (nullptr stops timing). Install it between frames:
    // a step that began under another sink reports to the one installed when it ends.
    void Install(Sink sink);

    namespace Detail
    {
        extern Sink s_Sink;
    }

    // Times the rest of its scope as the named step (the name must outlive the run).
    class Scope
    {
    public:
        explicit Scope(const char* step)
        {
            if (Detail::s_Sink != nullptr)
                Begin(step);
        }
        ~Scope()
        {
            if (m_Step != nullptr)
                End();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void Begin(const char* step);
        void End();

        const char* m_Step = nullptr;
        Scope* m_Outer = nullptr;
        int64_t m_Start = 0;
        int64_t m_InnerNs = 0;
    };
}
