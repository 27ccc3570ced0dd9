/*
 * Builds the flow's part of the runtime type list by handing one assembly to a chain of
 * registration functions, one per group of classes. The order of the calls matters: base classes
 * and seams go in before the classes that derive from them, so a new call belongs after the group
 * holding its bases. The settings types are registered right here under the "Game" namespace
 * instead of through a function of their own.
 */
#include "game/flow/FlowClasses.h"

#include "game/flow/AppRoot.h"
#include "game/flow/AppRootStartup.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/CommandRecords.h"
#include "game/flow/DevelopmentSeams.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/DirectorSeams.h"
#include "game/flow/GameDebugTools.h"
#include "game/flow/GameDirector.h"
#include "game/flow/GameFlowStates.h"
#include "game/flow/LabWorker.h"
#include "game/flow/OfficeCommands.h"
#include "game/flow/PanelServices.h"
#include "game/flow/WorkContractProvider.h"
#include "game/foundation/core/GameConfig.h"
#include "game/rules/MarketTrend.h"
#include "game/rules/ProjectContractProvider.h"
#include "game/rules/WeeklyProcessor.h"

namespace Game
{
    void RegisterGameFlowClasses(mrt::Assembly& a)
    {
        // The root's classes first: the start-up's save-slot loader derives from one.
        RegisterAppRootClasses(a);
        // The seams first: the flow's classes derive from them.
        RegisterPanelServicesClasses(a);
        RegisterDirectorSeamClasses(a);
        a.Register<GameConfig>("Game", "GameConfig");
        a.Register<LanguageEntry>("Game", "LanguageEntry");
        a.Register<CategoryIconEntry>("Game", "CategoryIconEntry");
        a.Register<KindIconEntry>("Game", "KindIconEntry");
        RegisterWeeklyProcessorClasses(a);
        // Registers the development rates and director work interfaces ahead of their
        // implementations, which the game-creation code makes on demand.
        RegisterGameCreationClasses(a);
        RegisterCommandRecordClasses(a);
        RegisterOfficeCommandClasses(a);
        RegisterGameDebugToolClasses(a);
        RegisterGameDirectorClasses(a);
        RegisterDirectorScreenLinkClasses(a);
        RegisterDirectorRecordClasses(a);
        RegisterMarketTrendClasses(a);
        RegisterGameFlowStateClasses(a);
        RegisterWorkContractClasses(a);
        RegisterProjectContractClasses(a);
        RegisterLabWorkerClasses(a);
        RegisterAppRootStartupClasses(a);
        RegisterCameraHolderClasses(a);
    }
}
