/*
 * Reaches into a running game's director on behalf of developer tools, through a link that holds
 * the session weakly. GameDebugToolsOf makes the link; each call then looks the director up anew
 * and falls back to doing nothing, or to 0, false or null, when there is none. Moving time changes
 * the director's state directly, while loading, saving and the clipboard copy go through its
 * saving area.
 */
#include "game/flow/GameDebugTools.h"

#include <cmath>

#include "game/flow/DirectorSaving.h"
#include "game/flow/GameDirector.h"
#include "game/flow/WholeGameLink.h"
#include "game/model/company/Company.h"

namespace Game
{
    namespace
    {
        class DirectorDebugTools final : public IGameDebugTools
        {
            MRT_CLASS(DirectorDebugTools, IGameDebugTools)
        public:
            mrt::WeakRef<IGameSession> owner;

            void MoveGameTimeOn(double milliseconds) override
            {
                const mrt::Ref<GameDirector> d = Game();
                if (!d)
                    return;
                d->ElapsedGameMs += milliseconds;
                // The week is the elapsed time rounded down, so a started week does not count: 2.5
                // weeks of game time give week 2. Without a company only the clock moves.
                if (d->Company)
                    d->Company->week = std::floor(d->ElapsedGameMs / ClockState::kWeekMs);
            }
            void LoadFromText(const mrt::Ref<mrt::String>& text) override
            {
                // The strong handle lives as long as the if statement, so the director stays alive
                // through the call. Both callbacks are empty, so the caller gets no word of
                // success or failure.
                if (const mrt::Ref<GameDirector> d = Game())
                    d->Saving().LoadFromText(text, [] {}, [](mrt::Ref<mrt::String>) {});
            }
            void AutoSave(mrt::Function<void()> onDone) override
            {
                if (const mrt::Ref<GameDirector> d = Game())
                    d->Saving().AutoSave(std::move(onDone));
            }
            void CopyStateToClipboard() override
            {
                if (const mrt::Ref<GameDirector> d = Game())
                    d->Saving().CopyStateToClipboard();
            }
            int32_t GetCreationStep() override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d ? d->CreationStep : 0;
            }
            bool IsCreationIdle() override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d && d->IsCreationIdle();
            }
            mrt::Ref<mrt::Object> GetRunningActivity() override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d ? d->runningActivity : nullptr;
            }

        private:
            mrt::Ref<GameDirector> Game() const { return LinkedGame(owner); }
        };
    }

    mrt::Ref<IGameDebugTools> GameDebugToolsOf(IGameSession* session) { return NewWholeGameLink<DirectorDebugTools>(session); }

    void RegisterGameDebugToolClasses(mrt::Assembly& a)
    {
        a.Register<IGameDebugTools>("Game", "IGameDebugTools").Abstract();
        a.Register<DirectorDebugTools>("Game", "DirectorDebugTools");
    }
}
