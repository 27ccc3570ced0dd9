#pragma once

// The links the composition hands the screens in place of the director:
// the research as the selection screens use it and the interface state the
// status display keeps. Each holds the director weakly, so a screen that
// outlives it reaches nothing.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class GameDirector;
    class IInterfaceState;
    class IResearchDesk;

    mrt::Ref<IResearchDesk> ResearchDeskOf(GameDirector& director);
    mrt::Ref<IInterfaceState> InterfaceStateOf(GameDirector& director);

    void RegisterDirectorScreenLinkClasses(mrt::Assembly& assembly);
}
