/*
 * Answers the menu's commands with a logged warning that names the command set and the index, and
 * changes nothing in the game.
 */
#include "game/ui/panels/CommandActions.h"

#include <string>

#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    namespace
    {
        void ReportUnbound(const char* set, int32_t index)
        {
            // Logged on each call, so repeated taps repeat the warning.
            TallowinCommonCore::Logger::For<NoCommandActions>()->Warning("CommandActions: no action is bound to " + std::string(set) + " command " +
                                                                         std::to_string(index));
        }
    }

    void NoCommandActions::RunMainCommand(const mrt::Ref<MainScreenPanel>&, int32_t index) { ReportUnbound("main", index); }
    void NoCommandActions::RunModeCommand(const mrt::Ref<MainScreenPanel>&, int32_t index) { ReportUnbound("mode", index); }
    // Declining carries no index, so the 0 just fills the message, which ends in "cancel-job
    // command 0".
    void NoCommandActions::DeclineCancelJob(const mrt::Ref<MainScreenPanel>&) { ReportUnbound("cancel-job", 0); }

    // Returning another ICommandActions here is enough to change what these buttons do.
    mrt::Ref<ICommandActions> MakeCommandActions() { return mrt::New<NoCommandActions>(); }

    void RegisterCommandActionClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ICommandActions>("Game", "ICommandActions");
        assembly.Register<NoCommandActions>("Game", "NoCommandActions");
    }
}
