// The autosave as the screens ask for it: a link that holds the director
// weakly, so a screen that outlives it saves nothing.

#include "game/flow/AppRoot.h"
#include "game/flow/AreaLink.h"
#include "game/flow/AutoSave.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/SessionParts.h"
#include "game/model/company/GameProject.h"

namespace Game
{
    class DirectorAutoSaveLink final : public IAutoSave
    {
        MRT_CLASS(DirectorAutoSaveLink, IAutoSave)
    public:
        mrt::WeakRef<IGameSession> owner;
        DirectorSaving* area = nullptr;
        void AutoSaveSoon() override
        {
            // The link itself is held, not the director: a director gone by
            // then saves nothing.
            const mrt::Ref<DirectorAutoSaveLink> self(this);
            AppRoot::RunAfterFrames([self] {
                if (const mrt::Ref<IGameSession> d = self->owner.Lock())
                    self->area->AutoSave();
            });
        }
    };

    mrt::Ref<IAutoSave> DirectorSaving::GetAutoSave() { return AreaLinkIn<DirectorAutoSaveLink>(m_AutoSave, director, this); }

    mrt::Ref<IAutoSave> AutoSaveOf(IGameSession* session)
    {
        DirectorSaving* saving = SessionParts::AreasOf(session).saving;
        return saving ? saving->GetAutoSave() : nullptr;
    }

    void RegisterAutoSaveLinkClasses(mrt::Assembly& a)
    {
        a.Register<IAutoSave>("Game", "IAutoSave").Abstract();
        a.Register<DirectorAutoSaveLink>("Game", "DirectorAutoSaveLink");
    }
}
