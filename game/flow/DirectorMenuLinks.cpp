#include "game/flow/AreaLink.h"
#include "game/flow/CompanyStart.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/GameDirector.h"
#include "game/flow/MenuClock.h"
#include "game/flow/MenuSaving.h"

namespace Game
{
    namespace
    {
        // The links hold the director weakly: a menu that outlives it reaches nothing.
        template <class Link> GameDirector* Live(const Link& link, mrt::Ref<IGameSession>& held)
        {
            held = link.owner.Lock();
            return held ? link.area : nullptr;
        }

        class DirectorMenuSaving final : public IMenuSaving
        {
            MRT_CLASS(DirectorMenuSaving, IMenuSaving)
        public:
            mrt::WeakRef<IGameSession> owner;
            GameDirector* area = nullptr;

            void LoadSlot(const mrt::Ref<mrt::String>& slot, Answer onError) override { LoadSlotThen(slot, {}, std::move(onError)); }
            void LoadTitle() override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->ReturnToTitle();
            }
            mrt::Ref<Slots> GetSaveSlots() override
            {
                mrt::Ref<IGameSession> held;
                GameDirector* d = Live(*this, held);
                return d ? d->GetSaveSlots() : mrt::New<Slots>();
            }
            mrt::Ref<SlotSummary> FindLatestSaveSlot() override
            {
                mrt::Ref<IGameSession> held;
                GameDirector* d = Live(*this, held);
                return d ? d->FindLatestSaveSlot() : nullptr;
            }
            bool HasCompanyLabel() override
            {
                mrt::Ref<IGameSession> held;
                const GameDirector* d = Live(*this, held);
                return d && d->HasCompanyLabel();
            }
            bool CompanyOnlyInAutosave() override
            {
                mrt::Ref<IGameSession> held;
                const GameDirector* d = Live(*this, held);
                return d && d->CompanyOnlyInAutosave();
            }
            bool CareerOver() override
            {
                mrt::Ref<IGameSession> held;
                const GameDirector* d = Live(*this, held);
                return d && d->CareerOver();
            }
            void ContinueLatestGame(Answer onError) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->ContinueLatestGame(std::move(onError));
            }
            void SaveCurrentGame() override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->SaveCurrentGame();
            }
            void AutoSave(Done onDone) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->AutoSave(std::move(onDone));
            }
            void SaveIntoSlot(const mrt::Ref<mrt::String>& slot, Done onSaved, Answer onFailed) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->SaveIntoSlot(slot, std::move(onSaved), std::move(onFailed));
            }
            void OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->OpenSaveSlots(std::move(onChosen));
            }
            void OpenLoadSlots() override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->OpenLoadSlots();
            }
            void LoadSlotThen(const mrt::Ref<mrt::String>& slot, Done onDone, Answer onError) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->LoadGame(slot, std::move(onDone), std::move(onError), false);
            }
            void LoadFromText(const mrt::Ref<mrt::String>& text, Done onDone, Answer onError) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->LoadFromText(text, std::move(onDone), std::move(onError));
            }
            void BeginNewGame(Done started) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->BeginNewGame([started] {
                        if (started)
                            started();
                    });
            }
            void CopyStateToClipboard() override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->CopyStateToClipboard();
            }
        };

        class DirectorMenuClock final : public IMenuClock
        {
            MRT_CLASS(DirectorMenuClock, IMenuClock)
        public:
            mrt::WeakRef<IGameSession> owner;
            GameDirector* area = nullptr;

            void StartClock() override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->StartClock();
            }
            void MarkStartScreenReady() override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->MarkStartScreenReady();
            }
            bool IsStopped() override
            {
                mrt::Ref<IGameSession> held;
                const GameDirector* d = Live(*this, held);
                return d && d->IsStopped();
            }
            void ShowDueNotifications(mrt::Function<void()> onDone) override
            {
                mrt::Ref<IGameSession> held;
                if (GameDirector* d = Live(*this, held))
                    d->ShowDueNotifications(std::move(onDone));
            }
        };

        class DirectorCompanyStart final : public ICompanyStart
        {
            MRT_CLASS(DirectorCompanyStart, ICompanyStart)
        public:
            mrt::WeakRef<IGameSession> owner;
            GameDirector* area = nullptr;

            void StartCompany(float lengthFactor) override
            {
                mrt::Ref<IGameSession> held;
                GameDirector* d = Live(*this, held);
                if (!d)
                    return;
                d->SetCreationStep(1);
                if (d->RunInfo)
                    d->RunInfo->TimeScale = lengthFactor;
            }
        };
    }

    mrt::Ref<IMenuSaving> GameDirector::GetMenuSaving() { return AreaLinkIn<DirectorMenuSaving>(m_MenuSaving, *this, this); }
    mrt::Ref<IMenuClock> GameDirector::GetMenuClock() { return AreaLinkIn<DirectorMenuClock>(m_MenuClock, *this, this); }
    mrt::Ref<ICompanyStart> GameDirector::GetCompanyStart() { return AreaLinkIn<DirectorCompanyStart>(m_CompanyStart, *this, this); }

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
