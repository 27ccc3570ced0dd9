#include "Classes/ShellEngineCalls.h"
#include "Platform/NativeServices/ScreenRecorder.h"
#include "Classes/VezozAppController.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "game/GameProgram.h"
#include "plugins/recording/RecordingPlugin.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/PlayerDriver.h"
#include "tools/ScreenScript/ScreenRunner.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    // Every thread allocates from the one system heap (set before any thread
    // starts): a thread's heap of its own grows by one system call per page,
    // and the loading thread, which makes most of a scene's objects, spent
    // some 8 ms of the start growing its heap.
    mallopt(M_ARENA_MAX, 1);
    // The player composes the engine with the game: the game's assemblies
    // register after the engine's and the framework's, and the saves live in
    // the player's data folder.
    static EngineStartOptions s_Options;
    GameProgram::AddAssemblies(s_Options);
    SetPlayerEngineStartOptions(&s_Options);
    GameProgram::ComposePlayer();
    // The player's plug-in table: the recording plug-in, over a recorder that
    // is unavailable unless "-fake-screen-recording" makes it answer.
    recordingplugin::RegisterEntryPoints();
    nativeservices::UseRecorderFromArguments(argc, argv);
    // Data whose graphics APIs list Metal first runs on the Metal stand-in.
    IosShellSetMetalDeviceFactory(&IosShellCreateStandInMetalDevice, &IosShellReleaseStandInMetalDevice);
    // Inert unless the process was started with the driver's switch.
    const int status = driver::PreparePlayerDriver(argc, argv);
    if (status >= 0)
        return status;
    // Inert unless started with "-screen-script".
    const int screenStatus = screenscript::PrepareScreenScript(argc, argv);
    if (screenStatus >= 0)
        return screenStatus;
    // The driven career keeps the do-nothing stores, so it replays alike;
    // the tapped one plays the player a person has at the window.
    const driver::ParsedSwitches driven = driver::ParseDriverSwitches(argc, argv);
    if (!driven.enabled || driven.options.taps)
        GameProgram::ComposeWindowedPlayer(argc, argv);
    return IosShellMain(argc, argv);
}
