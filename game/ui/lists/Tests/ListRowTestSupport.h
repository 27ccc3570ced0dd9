#pragma once

// What the list rows' tests share besides the widgets' support: a platform
// purchase that records what it was asked and holds the answer.

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/ui/lists/PlatformEntryView.h"

namespace ListRowTest
{
    class RecordingPurchase final : public Game::IPlatformPurchase
    {
        MRT_CLASS(RecordingPurchase, Game::IPlatformPurchase)
    public:
        void Ask(const mrt::Ref<mrt::String>& name, mrt::Function<void(bool)> answer) override
        {
            asked.push_back(mrt::ToUtf8(name));
            pending = std::move(answer);
        }
        std::vector<std::string> asked;
        mrt::Function<void(bool)> pending;
    };

    // Once per program, after the widgets' test classes.
    void RegisterListRowTestClasses();
}
