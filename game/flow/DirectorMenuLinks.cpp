/*
 * Lets the menus save, load, run the clock and start a company through three small links instead
 * of the director itself. Each call turns its weak owner into a GameDirector with LinkedGame and
 * forwards to it. If that yields none, commands do nothing and questions answer false, null or an
 * empty list. Callbacks travel on with the call, so without a director they are not called, and a
 * menu must not depend on hearing back. The getters near the end keep each kind of link in its own
 * member of the director.
 */
#include "game/flow/CompanyStart.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/GameDirector.h"
#include "game/flow/MenuClock.h"
#include "game/flow/MenuSaving.h"
#include "game/flow/WholeGameLink.h"

namespace Game
{
    namespace
    {
        // The links hold the director weakly: a menu that outlives it reaches nothing.
        class DirectorMenuSaving final : public IMenuSaving
        {
            MRT_CLASS(DirectorMenuSaving, IMenuSaving)
        public:
            // Each method locks this anew and holds the result in a local reference, which keeps
            // the director alive until the forwarded call returns, even if that call drops the
            // last other reference.
            mrt::WeakRef<IGameSession> owner;

            // The same load as LoadSlotThen with an empty completion callback, so a change there
            // applies to both.
            void LoadSlot(const mrt::Ref<mrt::String>& slot, Answer onError) override { LoadSlotThen(slot, {}, std::move(onError)); }
            void LoadTitle() override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->ReturnToTitle();
            }
            mrt::Ref<Slots> GetSaveSlots() override
            {
                const mrt::Ref<GameDirector> d = LinkedGame(owner);
                // An empty list rather than null, so a menu can walk through the result without a
                // test.
                return d ? d->GetSaveSlots() : mrt::New<Slots>();
            }
            mrt::Ref<SlotSummary> FindLatestSaveSlot() override
            {
                const mrt::Ref<GameDirector> d = LinkedGame(owner);
                // Null stands both for a missing director and for whatever the director itself
                // answers with null, so callers have to test the result.
                return d ? d->FindLatestSaveSlot() : nullptr;
            }
            bool HasCompanyLabel() override
            {
                const mrt::Ref<GameDirector> d = LinkedGame(owner);
                // False also covers a director that is gone; the menu cannot tell the two cases
                // apart. The yes or no questions below work the same way.
                return d && d->HasCompanyLabel();
            }
            bool CompanyOnlyInAutosave() override
            {
                const mrt::Ref<GameDirector> d = LinkedGame(owner);
                return d && d->CompanyOnlyInAutosave();
            }
            bool CareerOver() override
            {
                const mrt::Ref<GameDirector> d = LinkedGame(owner);
                return d && d->CareerOver();
            }
            void ContinueLatestGame(Answer onError) override
            {
                // The callback is moved only when there is a director to take it. Otherwise it is
                // dropped with the call, and the menu gets no error.
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->ContinueLatestGame(std::move(onError));
            }
            void SaveCurrentGame() override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->SaveCurrentGame();
            }
            void AutoSave(Done onDone) override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->AutoSave(std::move(onDone));
            }
            void SaveIntoSlot(const mrt::Ref<mrt::String>& slot, Done onSaved, Answer onFailed) override
            {
                // Both callbacks are handed over together, and which of them runs is up to the
                // director. The slot is passed on unchecked.
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->SaveIntoSlot(slot, std::move(onSaved), std::move(onFailed));
            }
            void OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen) override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->OpenSaveSlots(std::move(onChosen));
            }
            void OpenLoadSlots() override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->OpenLoadSlots();
            }
            void LoadSlotThen(const mrt::Ref<mrt::String>& slot, Done onDone, Answer onError) override
            {
                // Both ways of loading a slot end in this call, so the fixed last argument holds
                // for each of them.
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->LoadGame(slot, std::move(onDone), std::move(onError), false);
            }
            void LoadFromText(const mrt::Ref<mrt::String>& text, Done onDone, Answer onError) override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->LoadFromText(text, std::move(onDone), std::move(onError));
            }
            void BeginNewGame(Done started) override
            {
                // The callback is copied into the lambda, because it may run after this method has
                // returned and the parameter is gone. It is tested when it runs, so a caller may
                // pass an empty one.
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->BeginNewGame([started] {
                        if (started)
                            started();
                    });
            }
            void CopyStateToClipboard() override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->CopyStateToClipboard();
            }
        };

        // Works like the saving link, but offers only the few clock calls a menu needs, so a menu
        // holding it has no way to load or save.
        class DirectorMenuClock final : public IMenuClock
        {
            MRT_CLASS(DirectorMenuClock, IMenuClock)
        public:
            mrt::WeakRef<IGameSession> owner;

            void StartClock() override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->StartClock();
            }
            void MarkStartScreenReady() override
            {
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->MarkStartScreenReady();
            }
            bool IsStopped() override
            {
                const mrt::Ref<GameDirector> d = LinkedGame(owner);
                // With the director gone the clock counts as not stopped, so a false answer is no
                // proof that a game is running.
                return d && d->IsStopped();
            }
            void ShowDueNotifications(mrt::Function<void()> onDone) override
            {
                // A menu that continues in onDone goes on only if there is a director to receive
                // it.
                if (const mrt::Ref<GameDirector> d = LinkedGame(owner))
                    d->ShowDueNotifications(std::move(onDone));
            }
        };

        // Begins the creation of a company and sets how long the game is to last.
        class DirectorCompanyStart final : public ICompanyStart
        {
            MRT_CLASS(DirectorCompanyStart, ICompanyStart)
        public:
            mrt::WeakRef<IGameSession> owner;

            void StartCompany(float lengthFactor) override
            {
                const mrt::Ref<GameDirector> d = LinkedGame(owner);
                if (!d)
                    return;
                // The creation step is set whether or not there is run information.
                d->SetCreationStep(1);
                // The length factor becomes the run's time scale. Without run information there is
                // nowhere to keep it, and it is dropped.
                if (d->RunInfo)
                    d->RunInfo->TimeScale = lengthFactor;
            }
        };
    }

    // The link classes are local to this source, so callers see them only through their
    // interfaces. Each link is given this director as its owner.
    mrt::Ref<IMenuSaving> GameDirector::GetMenuSaving() { return WholeGameLinkIn<DirectorMenuSaving>(m_MenuSaving, *this); }
    mrt::Ref<IMenuClock> GameDirector::GetMenuClock() { return WholeGameLinkIn<DirectorMenuClock>(m_MenuClock, *this); }
    mrt::Ref<ICompanyStart> GameDirector::GetCompanyStart() { return WholeGameLinkIn<DirectorCompanyStart>(m_CompanyStart, *this); }

    // The interfaces are registered as abstract and each is followed by the class that implements
    // it. A new link needs both entries here.
    void RegisterDirectorMenuLinkClasses(mrt::Assembly& a)
    {
        a.Register<IMenuSaving>("Game", "IMenuSaving").Abstract();
        a.Register<DirectorMenuSaving>("Game", "DirectorMenuSaving");
        a.Register<IMenuClock>("Game", "IMenuClock").Abstract();
        a.Register<DirectorMenuClock>("Game", "DirectorMenuClock");
        a.Register<ICompanyStart>("Game", "ICompanyStart").Abstract();
        a.Register<DirectorCompanyStart>("Game", "DirectorCompanyStart");
    }
}
