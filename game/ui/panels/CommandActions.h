#pragma once

// What the command menu's buttons do. The menu decides which buttons show
// and binds each shown one to its command by position; the commands
// themselves live behind this interface, so the menu and the work its
// buttons start stay apart.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class MainScreenPanel;

    class ICommandActions : public mrt::Object
    {
        MRT_CLASS(ICommandActions, mrt::Object)
    public:
        // The company's and the staff member's commands, one per button;
        // the last builds an engine.
        static constexpr int32_t kMainCommandCount = 16;
        // Cancel the running job, the job list, a side job.
        static constexpr int32_t kModeCommandCount = 3;

        // A main command's button was tapped: `index` is its position among
        // the panel's command buttons (0 to 15). The panel's
        // `selectedCharacter` is the member the menu opened for, or none.
        virtual void RunMainCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) = 0;
        // A mode command's button was tapped (0 to 2).
        virtual void RunModeCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) = 0;
        // The cancel-job question was declined; the back key declines it too.
        virtual void DeclineCancelJob(const mrt::Ref<MainScreenPanel>& panel) = 0;
    };

    // Until the commands are bound: a tap does nothing but say so once.
    class NoCommandActions final : public ICommandActions
    {
        MRT_CLASS(NoCommandActions, ICommandActions)
    public:
        void RunMainCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) override;
        void RunModeCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) override;
        void DeclineCancelJob(const mrt::Ref<MainScreenPanel>& panel) override;
    };

    // The actions a main screen takes when its scene set none: the one
    // place that names the class answering the commands.
    mrt::Ref<ICommandActions> MakeCommandActions();

    void RegisterCommandActionClasses(mrt::Assembly& assembly);
}
