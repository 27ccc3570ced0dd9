#include "Classes/ShellEngineCalls.h"
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "Platform/NativeServices/ScreenRecorder.h"
#include "Classes/VezozAppController.h"
#include "Runtime/Allocator/SanitizerBuild.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/serialize/PersistentManager.h"
#include "game/GameProgram.h"
#include "game/foundation/core/DamagedContent.h"
#include "managed/engine/Object.h"
#include "plugins/recording/RecordingPlugin.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/PlayerDriver.h"
#include "tools/ScreenScript/ScreenRunner.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    // The heap grows at once by what the start-up and a game fill, and that
    // range is offered the kernel's large pages: a page of 2 MiB is one fault
    // where pages of 4 KiB are 512, and a career's run faulted in some 8,000
    // pages of its heap one by one. The kernel backs only the large
    // pages that something touches, and falls back to small pages where it
    // has no large one; the engine's reserved blocks, used a little at a
    // time, are mapped apart (see the stack and linear allocators) so that
    // they stay out of this range. A sanitized build keeps the sanitizer's
    // own heap as it is.
    void ReserveHeapInLargePages()
    {
        if (VzSanitizerHeapInUse())
            return;
        constexpr size_t kReserve = size_t(40) << 20;
        constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
        // The 512 small pages of a large one fault in in about 1 ms.
        constexpr double kSlowLargePageMs = 1.0;
        // What the heap holds by the end of the first frame (some 26 MiB),
        // less a little: resident whether the start-up touches it or not.
        constexpr size_t kStartupHeap = size_t(22) << 20;
        // A block just beyond the heap's free top makes the heap grow, by the
        // pad as well; freed again, the whole growth is the free top, which
        // stays (the trim threshold is above it).
        const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
        mallopt(M_TOP_PAD, static_cast<int>(kReserve));
        void* growth = std::malloc(mallinfo2().keepcost + 4096);
        const bool grew = growth != nullptr;
        std::free(growth);
        // Back to the library's own pad for any later growth.
        mallopt(M_TOP_PAD, 128 * 1024);
        const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
        const size_t heap = mallinfo2().arena;
        if (!grew || heap == 0 || heap > end)
            return;
        const uintptr_t from = (end - heap + kLargePage - 1) & ~(kLargePage - 1);
        if (from >= end)
            return;
        madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
        // The large pages a start-up fills are made resident now, one at a
        // time and timed: a kernel with large pages at hand clears one in a
        // twentieth of a millisecond, but one that has to come by it first
        // (memory handed back to the host of a virtual machine a moment ago,
        // or to be compacted) takes 4 to 5 ms, several times what the same
        // range costs in small pages. From the first such page on, the rest
        // of the growth stays in small pages. A kernel that cannot make pages
        // resident on request keeps the large pages as they come.
        uintptr_t page = (before + kLargePage - 1) & ~(kLargePage - 1);
        if (page < from)
            return;
        for (size_t filled = 0; filled < kStartupHeap && page + kLargePage <= end; filled += kLargePage, page += kLargePage)
        {
            const auto begun = std::chrono::steady_clock::now();
            if (madvise(reinterpret_cast<void*>(page), kLargePage, MADV_POPULATE_WRITE) != 0)
                return;
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
            if (ms > kSlowLargePageMs)
            {
                if (page + kLargePage < end)
                    madvise(reinterpret_cast<void*>(page + kLargePage), end - page - kLargePage, MADV_NOHUGEPAGE);
                return;
            }
        }
    }

    // Content the game needs that does not read is a damaged file of the
    // player's data: named as any other, and the player ends at the frame's end.
    void ReportDamagedContent(VezozEngine::Object* asset, const std::string& what)
    {
        const std::string data = std::string(IosShellGetBundlePath()) + "/Data/";
        std::string path;
        std::string name;
        if (asset != nullptr)
        {
            name = mrt::ToUtf8(asset->get_name());
            if (PersistentManager* manager = GetPersistentManagerIfExists())
                if (const PersistentObjectKey key = manager->KeyForInstanceID(asset->GetInstanceID()); key.fileIndex >= 0)
                    path = manager->PathForIndex(key.fileIndex).c_str();
        }
        // The files of the data are named from the data folder; while the
        // archive is there, they were read out of it.
        if (path.empty())
            path = data + "(an unknown file)";
        else if (path[0] != '/')
        {
            const std::string archive = data + "data.vezoz3d";
            FILE* packed = std::fopen(archive.c_str(), "rb");
            path = packed != nullptr ? archive : data + path;
            if (packed != nullptr)
                std::fclose(packed);
        }
        ReportPlayerDataFault(path.c_str(), ("has a damaged object of class 'TextAsset' named '" + name + "' (" + what + ")").c_str());
    }
}

int main(int argc, char** argv)
{
    // Every thread allocates from the one system heap (set before any thread
    // starts): a thread's heap of its own grows by one system call per page,
    // and the loading thread, which makes most of a scene's objects, spent
    // some 8 ms of the start growing its heap.
    mallopt(M_ARENA_MAX, 1);
    // Large blocks come from the heap and freed memory stays there: the
    // start-up frees and makes again its large buffers (file and block reads,
    // growing tables), and each one mapped afresh from the system faulted in
    // every page again, some 1,700 faults before the game is up.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ReserveHeapInLargePages();
    // The engine asks the platform only through the shell's table.
    SetPlatformServices(IosPlayerPlatformServices());
    // The player composes the engine with the game: the game's assemblies
    // register after the engine's and the framework's, and the saves live in
    // the player's data folder.
    static EngineStartOptions s_Options;
    GameProgram::AddAssemblies(s_Options);
    SetPlayerEngineStartOptions(&s_Options);
    GameProgram::ComposePlayer(argc, argv);
    Game::DamagedContent::SetListener(&ReportDamagedContent);
    // An offscreen capture ends the run only once the game has read the
    // content it needs, as a run in a window or a driven one does.
    appshell::WindowBackend::SetOffscreenEndGate([] { return IosPlayerIsFirstSceneLoaded() && !Game::DamagedContent::IsContentDue(); });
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
