# make run   - install missing packages, build (the player data too), and play
#              a seeded 30-year career headless; ARGS adds or overrides
#              switches, e.g. make run ARGS="-drive-seed 7 -drive-years 5"
# make window - install missing packages, build the player and its data, and
#              start the player in a window (needs a display; on a headless
#              machine: xvfb-run make window); ARGS adds switches
# make test  - install missing packages, build, run every test
# make career-texts - only the twenty seeded 30-year careers of the default
#              strategy with the english table: no text they ask for is missing
# make fuzz  - build the fuzz targets with clang, the engine instrumented, and
#              run each for FUZZ_SECONDS (default 60); see fuzz/run-fuzzers.sh
# make tsan  - build every test program that starts threads (TSAN_TESTS) with
#              the thread sanitizer (in build-tsan) and run each TSAN_REPEAT
#              times (default 3), lock-order checks on; run by hand, not by CI
# make sanitize - build everything with the address and undefined-behaviour
#              sanitizers (in build-asan), leak detection on, and run the
#              whole test suite; SANITIZE_DIRS, SANITIZE_TARGETS and
#              SANITIZE_TESTS pick a part, as CI does (.ci/run)
# make bench-verdicts - build the player, its data and every benchmark whose
#              headline judges a figure against its goal in a Release build
#              (BENCH_BUILD_DIR, default build-release, configured when
#              missing), run them, print each headline with its verdict, and
#              fail when one says "not met"; see bench/verdicts.sh
# make player-profile - build an instrumented Release player (in
#              PLAYER_PROFILE_BUILD_DIR, default build-profile), play the
#              training runs (tools/train-player-profile.sh) and keep the
#              counts in PLAYER_PROFILE, which the Release build of
#              bench-verdicts is optimised by; run it again after changes
#              to the game or the engine (made when missing)
# make jumbo-check - build every layer library in jumbo batches of each size
#              of JUMBO_CHECK_BATCHES (in build-jumbo-<size>), so that two
#              files' file-local names that meet in some batch are found
#              before a file added elsewhere shifts them together; run by
#              hand, not by CI
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
# JUMBO=ON compiles the layer libraries in batches of files (VZ_JUMBO), as
# CI does: a clean build takes less time, but a change to one file
# recompiles its whole batch. It applies when a build folder is configured.
JUMBO ?= OFF

# Batch sizes of make jumbo-check, beside CI's 16 (VZ_JUMBO_BATCH): prime,
# so their batches start at other files than CI's and each other's.
JUMBO_CHECK_BATCHES ?= 7 23
# Their build type: CI's is Release, so that the front end also reads every
# layer library as the player is built, with the engine's assertions off.
JUMBO_CHECK_BUILD_TYPE ?= RelWithDebInfo

FUZZ_SECONDS ?= 60

BENCH_BUILD_DIR ?= build-release
PLAYER_PROFILE_BUILD_DIR ?= build-profile
PLAYER_PROFILE ?= $(CURDIR)/$(PLAYER_PROFILE_BUILD_DIR)/profile

TSAN_BUILD_DIR ?= build-tsan
TSAN_REPEAT ?= 3
# Every test program that starts threads: the allocator, jobs and thread
# primitives; file loading and the preload queue; the object registry,
# callbacks and logging that worker threads reach; the player's start-up and
# shut-down; the managed runtime's handles, the scripting synchronization
# context and resources; the game's background work (start-up, saving, the
# asset loader, the main-thread dispatcher); the crash reporter's log callback.
TSAN_TESTS ?= Runtime_Allocator_Tests Runtime_Jobs_Tests Runtime_Threads_Tests Runtime_GfxDevice_Tests \
	Runtime_File_Tests Runtime_PreloadManager_Tests Runtime_Utilities_Tests Runtime_BaseClasses_Tests \
	Runtime_Mono_Tests Runtime_serialize_Tests Runtime_Logging_Tests Runtime_Application_Player_Tests \
	Platform_ManagedRuntime_Tests managed_engine_Scripting_Tests managed_engine_Application_Tests \
	Classes_Tests PlatformDependent_iPhonePlayer_Tests Modules_VezozAnalytics_Tests \
	game_foundation_core_Tests game_rules_Tests game_flow_Tests \
	Runtime_Shaders_Tests
TSAN_TESTS += Runtime_Graphics_Tests Runtime_Graphics_Mesh_Tests
TSAN_TESTS += Runtime_GfxDevice_metal_Tests PlatformDependent_iPhonePlayer_Metal_Tests Platform_Metal_Tests
TSAN_TESTS += Runtime_Camera_Tests
# The animators' passes on the job workers (a hundred of them in one frame).
TSAN_TESTS += Runtime_Director_Animation_Tests
# Scripts subscribing to the atlas-registered event from several threads.
TSAN_TESTS += managed_engine_Graphics_Tests
# The threaded device client and its render thread.
TSAN_TESTS += Runtime_GfxDevice_threaded_Tests
# The recorder stand-in answering from its worker through the plug-in message queue.
TSAN_TESTS += plugins_recording_Tests game_services_recording_Tests
# Scene loading on the loading thread, file reads of the start-up flow, and
# the programs whose tests reach the engine from threads of their own.
TSAN_TESTS += Runtime_SceneManager_Tests managed_common_framework_Flow_Tests Runtime_UI_Tests \
	Runtime_Mono_Serialization_Tests Runtime_GfxDevice_opengles_Tests Runtime_Application_Tests \
	managed_engine_Events_Tests managed_engine_UI_Tests \
	managed_engine_TextRendering_Tests
# The driver plays the game through the player loop, its loads and saves.
TSAN_TESTS += tools_HeadlessDriver_Tests
# The input-event backend's ring producers and its polling thread.
TSAN_TESTS += Runtime_Input_Tests PlatformDependent_iPhonePlayer_Input_Tests
# The particle storage released by the renderer on another thread.
TSAN_TESTS += Runtime_ParticleSystem_Tests
# The 2D solver's step phases in their job forms.
TSAN_TESTS += Modules_Physics2D_solver_Tests
# The constraint manager's batches in jobs against one thread.
TSAN_TESTS += Runtime_Animation_constraints_Tests
# Script filters read on the mixer thread while the main thread destroys them.
TSAN_TESTS += managed_engine_Audio_Tests
# The audio sample providers between a producer thread and the mixer.
TSAN_TESTS += Modules_Audio_Tests
# The GI kit's worker thread and the commands posted to it while it solves.
TSAN_TESTS += Platform_GIKit_Tests
# The realtime GI runtime's EnlightenWorker threads and the kit's worker.
TSAN_TESTS += Runtime_GI_Tests
# Web requests: the connection queue's thread against the main thread, the
# local servers of the tests, the shared TLS generator from four threads,
# the video reader's buffers and the framework's and the WWW class's waits.
TSAN_TESTS += Modules_VezozWebRequest_Tests Modules_VezozWebRequest_Tls_Tests Modules_VezozWebRequest_video_Tests \
	managed_engine_VezozWebRequest_Tests managed_engine_VezozWebRequestWWW_Tests managed_common_framework_Web_Tests
# The 3D physics kit's tasks on the job workers.
TSAN_TESTS += Runtime_Dynamics_Tests Platform_Physics3D_Tests
# The audio kit's render thread.
TSAN_TESTS += Platform_AudioKit_Tests
# The programs whose tests start threads of their own: the continuous
# events' sampling, the shell's bindings called from workers, the native
# services' answers on their queue, the sprite and render-loop jobs, the
# director's graph on job workers, the exported bindings from threads, the
# URL connection's queue and the shell's URL opening.
TSAN_TESTS += Modules_VezozAnalytics_ContinuousEvent_Tests PlatformDependent_iPhonePlayer_Bindings_Tests \
	Platform_NativeServices_Tests Runtime_2D_Common_Tests Runtime_Camera_RenderLoops_Tests Runtime_Director_Core_Tests \
	Runtime_Export_Tests PlatformDependent_iPhonePlayer_Web_Tests Platform_AppShell_Tests
# The loopback server's threads the analytics core, the remote settings
# (and their cloud job queue's worker), the telemetry uploads, the privacy
# page and the game's web transport answer from.
TSAN_TESTS += Modules_PerformanceReporting_Tests Modules_VezozAnalytics_RemoteSettings_Tests \
	managed_common_framework_Telemetry_Tests managed_engine_DataPrivacy_Tests game_services_web_Tests
# The social kit's worker under the game-centre glue and the game's social
# seam; the media kit's queues and timers.
TSAN_TESTS += managed_engine_GameCenter_Tests game_services_social_Tests Platform_MediaKit_Tests
# The save store's writer thread behind deferred writes.
TSAN_TESTS += game_model_data_Tests
# Job forms: the 2D contact messages and the transform change gathering.
TSAN_TESTS += Modules_Physics2D_Tests Runtime_Transform_Tests
# The screenshot store thread.
TSAN_TESTS += Modules_ScreenCapture_Tests
# Three more programs whose tests start threads of their own: the video
# player (the media kit observes it from its own threads), the game's
# services and the XR event relay.
TSAN_TESTS += Classes_Video_Tests game_services_Tests Modules_XR_Tests

ASAN_BUILD_DIR ?= build-asan
# -O1 and line tables only: instrumented code at -O2 takes over twice as
# long to compile, and the reports still name file and line.
ASAN_FLAGS ?= -O1 -g1
# Leaks fail a program; third-party leaks are named in lsan.supp, each
# with its reason. halt_on_error stops at the first report; handle_sigill
# reports a trapped undefined-behaviour check (VZ_SANITIZE_TRAP) with its
# stack. intercept_tls_get_addr=0: the leak checker of this toolchain
# guesses the bounds of a library's dynamic thread-local block from the 16
# bytes in front of it when the block starts 16 bytes into a page, where the
# sanitizer's heap keeps its chunk header; it then walks an impossible range
# and its tracer dies at exit ("Tracer caught signal 11"). Mesa's shader
# compiler (libLLVM) makes one such block on the main thread of every
# process that draws on the software rasteriser; where it lands depends on
# the process's layout and thread count (cmake/Tests/DynamicTlsProbe.cpp
# places one there for certain). Off, the checker no longer scans those
# blocks as roots: it can only report more, never hide a leak, and the
# thread-locals of every library a program links (ours among them) are
# still scanned; use_tls=0 would drop those too and reports false leaks.
ASAN_OPTIONS_ALL ?= detect_leaks=1 halt_on_error=1 handle_sigill=1 intercept_tls_get_addr=0
UBSAN_OPTIONS_ALL ?= print_stacktrace=1 halt_on_error=1
# A part of the suite: the programs to build (default all) and the ctest
# name pattern of the tests to run (default all), as .ci/run picks them.
SANITIZE_TARGETS ?=
SANITIZE_TESTS ?=
# More ctest switches for the sanitized run (CI's: a failed test runs once
# more, as the leak checker's own thread can crash at a player's exit, a
# fault of the checker that fails a run now and then: "LeakSanitizer has
# encountered a fatal error"; a test that fails twice still fails).
SANITIZE_CTEST_ARGS ?=
# The folders whose code is instrumented (default all, separated by ";");
# the rest compiles plain with ASAN_FLAGS and is still checked for leaks.
SANITIZE_DIRS ?=

# The driven career of make run: later switches (ARGS) override these.
RUN_SWITCHES ?= -batchmode -nographics -drive -drive-seed 1 -drive-years 30
# The windowed player's switches, shared with its window test.
WINDOW_SWITCHES ?= $(shell grep -v '^\#' tools/window-switches.txt)

.PHONY: all deps configure build run window taps test career-texts fuzz tsan sanitize bench-verdicts player-profile jumbo-check clean

all: build

deps:
	@bash deps/install.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVZ_JUMBO=$(JUMBO) $(CMAKE_ARGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# make run builds only what the career needs: the player and its data.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vezoz-player player_data
	@if [ -f $(BUILD_DIR)/Data/globalgamemanagers ]; then \
		$(BUILD_DIR)/vezoz-player $(RUN_SWITCHES) $(ARGS); \
	else \
		echo "Everything is built; there is no player data yet ($(BUILD_DIR)/Data)."; \
	fi

# make window is the player as a person plays it: in a window, no driver.
window: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vezoz-player player_data
	$(BUILD_DIR)/vezoz-player $(WINDOW_SWITCHES) $(ARGS)

# make taps plays the seeded career through the screens, every decision a
# tap or key, offscreen on Mesa's software rasteriser (ARGS as for make run).
taps: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vezoz-player player_data
	LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy} $(BUILD_DIR)/vezoz-player $(WINDOW_SWITCHES) -offscreen \
		-drive -drive-taps -drive-seed 1 -drive-years 30 $(ARGS)

# The players the tests start open SDL's sound output; without a sound
# device they would report its failure, so the tests take SDL's silent
# driver unless one is chosen.
test: build
	SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy} ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

career-texts: build
	VZ_CAREER_SEEDS=20 VZ_CAREER_YEARS=30 $(BUILD_DIR)/tools_HeadlessDriver_Tests --gtest_filter='CareerTextsTest.*'

fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run-fuzzers.sh

# A sanitizer report ends its program (halt_on_error); every program runs,
# and the target fails when any of them did. Each repeat is a fresh process:
# tests may count on the state a program starts with, which an in-process
# repeat would not give them. The silent audio driver, as make test gives
# it: a player a test starts must log no missing sound card.
tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_SANITIZE=thread -DVZ_BENCH=OFF -DVZ_JUMBO=$(JUMBO) $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target $(TSAN_TESTS)
	@failed=""; \
	for t in $(TSAN_TESTS); do \
		for i in $$(seq $(TSAN_REPEAT)); do \
			echo "== $$t ($$i)"; \
			TSAN_OPTIONS="halt_on_error=1 detect_deadlocks=1 second_deadlock_stack=1 suppressions=$(CURDIR)/cmake/tsan.supp $(TSAN_OPTIONS)" \
			SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy} \
				$(TSAN_BUILD_DIR)/$$t || { failed="$$failed $$t"; break; }; \
		done; \
	done; \
	if [ -n "$$failed" ]; then echo "failed under the thread sanitizer:$$failed"; exit 1; fi

# Every library and test program instrumented; the undefined-behaviour
# checks do not recover, so a report fails its test.
sanitize: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_SANITIZE=address,undefined -DVZ_BENCH=OFF -DVZ_JUMBO=$(JUMBO) \
		"-DVZ_SANITIZE_DIRS=$(SANITIZE_DIRS)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(ASAN_FLAGS)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(ASAN_FLAGS)" $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS) $(if $(SANITIZE_TARGETS),--target $(SANITIZE_TARGETS))
	ASAN_OPTIONS="$(ASAN_OPTIONS_ALL) $(ASAN_OPTIONS)" \
	LSAN_OPTIONS="suppressions=$(CURDIR)/cmake/lsan.supp print_suppressions=0 $(LSAN_OPTIONS)" \
	UBSAN_OPTIONS="$(UBSAN_OPTIONS_ALL) $(UBSAN_OPTIONS)" \
	SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy} \
		ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS) $(SANITIZE_CTEST_ARGS) $(if $(SANITIZE_TESTS),-R '$(SANITIZE_TESTS)')

# The goals are judged on the Release build's figures; only what the
# benchmarks run is built.
bench-verdicts: deps
	@[ -d $(PLAYER_PROFILE) ] || $(MAKE) player-profile
	@if [ -f $(BENCH_BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BENCH_BUILD_DIR) -DVZ_PLAYER_PROFILE=$(PLAYER_PROFILE) > /dev/null; \
	else \
		cmake -S . -B $(BENCH_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVZ_BENCH=ON -DVZ_JUMBO=$(JUMBO) \
			-DVZ_PLAYER_PROFILE=$(PLAYER_PROFILE) $(CMAKE_ARGS); \
	fi
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS) --target vezoz-player player_data $$(bash bench/verdicts.sh --targets)
	@bash bench/verdicts.sh $(BENCH_BUILD_DIR)

# The instrumented player needs no tests, benchmarks or start-up order.
player-profile: deps
	cmake -S . -B $(PLAYER_PROFILE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVZ_TESTS=OFF -DVZ_BENCH=OFF \
		-DVZ_PLAYER_LTO=OFF -DVZ_STARTUP_ORDER=OFF -DVZ_JUMBO=$(JUMBO) -DVZ_PLAYER_PROFILE_GENERATE=$(PLAYER_PROFILE) $(CMAKE_ARGS)
	cmake --build $(PLAYER_PROFILE_BUILD_DIR) -j $(JOBS) --target vezoz-player player_data
	bash tools/train-player-profile.sh $(PLAYER_PROFILE_BUILD_DIR)/vezoz-player $(PLAYER_PROFILE)

# Only the libraries: the test programs are one batch each already.
jumbo-check: deps
	@for n in $(JUMBO_CHECK_BATCHES); do \
		cmake -S . -B build-jumbo-$$n -G Ninja -DCMAKE_BUILD_TYPE=$(JUMBO_CHECK_BUILD_TYPE) -DVZ_JUMBO=ON -DVZ_JUMBO_BATCH=$$n \
			-DVZ_TESTS=OFF -DVZ_BENCH=OFF -DVZ_SYNTAX_ONLY=ON $(CMAKE_ARGS) && \
		cmake --build build-jumbo-$$n -j $(JOBS) --target layer_libraries || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR)
