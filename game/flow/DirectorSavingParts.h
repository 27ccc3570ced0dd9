#pragma once

// What the files of the director's saving share: the text of a failure
// that has to reach the log, a fresh company and the per-game values a new
// game and a load both reset, the office levels' asset names, and the
// wait before a load.

#include <exception>
#include <initializer_list>
#include <string>

#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/GameDate.h"
#include "game/flow/DirectorSaving.h"
#include "game/rules/ResourceAssetLoader.h"

namespace injection
{
    class Container;
}

namespace Game::SavingParts
{
    inline constexpr const char* kRecordReadFailed = "GameDirector: the saved game could not be read: ";

    std::string ExceptionText(const std::exception_ptr& e);

    // A company as the container makes one, for a new game and a load.
    mrt::Ref<Company> MakeCompany(const mrt::Ref<injection::Container>& container);
    void ResetPerGameValues(const DirectorSaving::Records& records);

    mrt::Ref<AssetNames> GroupNames(AssetGroups& groups, std::initializer_list<int32_t> levels, int32_t except = 0);

    // Waits the given real time on the process clock, then runs once.
    class DelayedRun final : public mrt::Object, public mrt::IEnumerator
    {
        MRT_CLASS(DelayedRun, mrt::Object)
    public:
        DelayedRun() = default;
        DelayedRun(double waitMs, mrt::Function<void()> run) : m_Until(GameDate::NowMilliseconds() + waitMs), m_Run(std::move(run)) {}
        bool MoveNext() override
        {
            if (!m_Run)
                return false;
            if (GameDate::NowMilliseconds() < m_Until)
                return true;
            auto run = std::move(m_Run);
            m_Run = nullptr;
            run();
            return false;
        }
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        void Reset() override {}

    private:
        double m_Until = 0;
        mrt::Function<void()> m_Run;
    };
}
