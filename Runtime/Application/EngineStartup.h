#pragma once

// The engine's one start-up: an ordered table of steps, each with its mirror
// on the way down. The player, every test program, benchmark and fuzz target
// bring the engine up with StartEngine and down with StopEngine; nothing else
// registers engine types, creates the job system or installs the hooks that
// areas lend each other.

#include <vector>

namespace mrt
{
class Assembly;
}

// A managed assembly the managed layers bring: its file name and the function
// that registers its classes (null for an assembly without classes of ours).
// The engine never names the managed layers; their callers pass these in.
struct EngineManagedAssembly
{
    const char* fileName;
    void (*registerClasses)(mrt::Assembly& assembly);
};

struct EngineStartOptions
{
    // Registered after the engine's own classes, before the types are
    // initialised (fixture types of a test program).
    std::vector<void (*)()> registerNativeTypes;
    // Message callbacks of types that have no static initialiser of their own,
    // registered just before the message matrix is built.
    std::vector<void (*)()> registerMessageCallbacks;
    // In order; registered once per process, since the reflection registry
    // lives as long as the process does.
    std::vector<EngineManagedAssembly> managedAssemblies;
    // Further managed classes (fixtures), after the assemblies; once per process.
    std::vector<void (*)()> registerManagedClasses;
};

// Runs every step in order. False, with nothing done, when the engine is
// already started.
bool StartEngine(const EngineStartOptions& options);
// Runs every mirror in reverse, so that the engine can be started again in
// the same process. Does nothing when the engine is not started.
void StopEngine();
bool IsEngineStarted();

// The name of each step, in start order (steps without a body are absent).
std::vector<const char*> GetEngineStartupStepNames();
// The name of each step of the way down, in order.
std::vector<const char*> GetEngineShutdownStepNames();

// The player walks the same steps in its own entry points: the process part,
// the data folder's part, then the engine without graphics; down, the
// engine's clean-up, the rest of the player's clean-up, the final clean-up.
// The player's walk includes the steps that only the player runs (its
// persistent manager, the destruction of every object).
enum EngineStartupStage
{
    kEngineStageRuntime,
    kEngineStagePlayerData,
    kEngineStageEngine,
};
enum EngineShutdownStage
{
    kEngineShutdownCleanupEngine,
    kEngineShutdownPlayerCleanup,
    kEngineShutdownFinal,
};

// Each step of the start, in order, with the name of the step of the way
// down that undoes it (null for a step that leaves nothing to undo), its
// stage and the walks that run it (the player's, StartEngine's).
struct EngineStartupPair
{
    const char* start;
    const char* stop;
    EngineStartupStage stage;
    bool player;
    bool program;
};
std::vector<EngineStartupPair> GetEngineStartupPairs();
// Each step of the way down, in order, with its stage and walks.
struct EngineShutdownRow
{
    const char* name;
    EngineShutdownStage stage;
    bool player;
    bool program;
};
std::vector<EngineShutdownRow> GetEngineShutdownRows();
// The engine counts as started after the engine stage and until the final
// clean-up.
void RunPlayerStartupStage(EngineStartupStage stage, const EngineStartOptions& options);
void RunPlayerShutdownStage(EngineShutdownStage stage);

// The engine's own classes, each with its module name; the modules' classes
// come from their rows of the module table (Modules/ModuleTable.h).
void RegisterAllClasses();
// The statically linked modules are the module table's
// (Modules/ModuleTable.h: RegisterStaticModules).
