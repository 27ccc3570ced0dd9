#pragma once

// Wait conditions that a coroutine yields as enumerators: the engine runs
// them as nested coroutines and steps them once per frame until MoveNext
// answers false.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class CustomYieldInstruction : public mrt::Object, public mrt::IEnumerator
    {
        MRT_CLASS(CustomYieldInstruction, mrt::Object)
    public:
        virtual bool get_keepWaiting() = 0;
        bool MoveNext() override { return get_keepWaiting(); }
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        void Reset() override {}
        static void Bind(mrt::ClassBuilder<CustomYieldInstruction>& c);
    };

    // Waits a number of real seconds; the time scale does not stretch it. One
    // object may be yielded again and again: each wait starts at its first
    // question and ends idle again.
    class WaitForSecondsRealtime final : public CustomYieldInstruction
    {
        MRT_CLASS(WaitForSecondsRealtime, CustomYieldInstruction)
    public:
        explicit WaitForSecondsRealtime(float time = 0.0f) : m_WaitTime(time) {}
        float get_waitTime() const { return m_WaitTime; }
        // Takes effect at the next wait that starts.
        void set_waitTime(float value) { m_WaitTime = value; }
        bool get_keepWaiting() override;
        static void Bind(mrt::ClassBuilder<WaitForSecondsRealtime>& c);

    private:
        float m_WaitTime;
        // -1 while idle.
        float m_WaitUntilTime = -1.0f;
    };

    void RegisterCustomYieldInstructionClasses(mrt::Assembly& coreModule);
}
