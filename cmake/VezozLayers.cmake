# Build helpers that turn the folder layout into targets, so that adding a
# source file, a test file, a benchmark or a fuzz target never needs an edit
# of the top-level CMakeLists.txt.
#
#  - Every *.cpp / *.c under a layer's folders goes into that layer's library,
#    except files under a Tests/ folder and files named main.cpp.
#  - An area folder may hold an Area.cmake; it is included after the layer's
#    target exists, with VZ_TARGET naming it (extra packages, definitions).
#  - Every Tests/ folder becomes one GoogleTest executable registered with
#    CTest; test names are prefixed with the area path ("Runtime/Math.").
#  - Test programs of the engine and above get testing/EngineTestEnvironment.
#  - With VZ_JUMBO_TESTS a test program's *Tests.cpp files compile as one
#    unit (each keeps its file-scope names in a namespace named after it);
#    its other files compile on their own, a shared support file once
#    (vz_test_support in a Tests.cmake).
#  - bench/<name>.cpp is one Google Benchmark program (bench/<name>.cmake may
#    add libraries); fuzz/<name>.cpp is one libFuzzer target (fuzz/<name>.cmake,
#    when present, adds to it, as bench/<name>.cmake does for a benchmark).

option(VZ_SHARED "Build the layer libraries as shared libraries" ON)
# Only the compiler's front end on the layer libraries (objects without
# code, nothing linked): what make jumbo-check needs to find two files whose
# file-local names clash in some batch, at a small part of a build's cost.
# The player links the functions its start-up runs together
# (cmake/PlayerStartupOrder.ld); tools/record-startup-order.sh records them
# from a player linked without.
option(VZ_STARTUP_ORDER "Gather the functions the player's start-up runs" ON)
option(VZ_SYNTAX_ONLY "Check the layer libraries' sources without compiling them" OFF)
# The Release player is optimised across all its objects when it links: the
# layers' objects are compiled for shared libraries (position-independent,
# each global function open to interposition, so the compiler inlines no
# global function not declared inline into its callers), while the player is
# one program where nothing is interposed. The objects carry the compiler's intermediate form beside their
# code (fat objects): the shared layers, the tests, the tools and the
# benchmarks link the code as it stands (-fno-lto), only the player links
# the intermediate form. GCC only; off in the sanitized, fuzz and syntax-only
# builds.
option(VZ_PLAYER_LTO "Optimise the Release player across its objects at link time" ON)
# GCC building plain code: what the link-time optimisation and the profile below need.
set(vz_plain_gcc OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VZ_SYNTAX_ONLY AND NOT VZ_FUZZ AND NOT VZ_SANITIZE)
  set(vz_plain_gcc ON)
endif()
set(VZ_LAYER_LTO OFF)
if(VZ_PLAYER_LTO AND vz_plain_gcc AND CMAKE_BUILD_TYPE STREQUAL "Release" AND VZ_SHARED)
  set(VZ_LAYER_LTO ON)
endif()
# The profile the Release player's layers are optimised by (GCC): the counts
# an instrumented player leaves after the training runs (make player-profile,
# tools/train-player-profile.sh), each object's under its path in the build
# folder. Code the training never ran is optimised as without a profile, and
# a function changed since the training keeps no profile of its own. The
# build knows nothing of the counts' files: the compiler cache tells a new
# profile apart, without it the objects are made again by hand (a fresh
# build folder). VZ_PLAYER_PROFILE_GENERATE names the folder an instrumented build writes to.
set(VZ_PLAYER_PROFILE "" CACHE PATH "Release: the folder of the profile the layers are optimised by (make player-profile)")
set(VZ_PLAYER_PROFILE_GENERATE "" CACHE PATH "The folder this build's instrumented programs write their profile to")
set(VZ_LAYER_PROFILE_OPTIONS "")
if(vz_plain_gcc)
  if(VZ_PLAYER_PROFILE_GENERATE)
    add_compile_options(-fprofile-generate=${VZ_PLAYER_PROFILE_GENERATE} -fprofile-update=atomic
                        -fprofile-prefix-path=${CMAKE_BINARY_DIR})
    add_link_options(-fprofile-generate=${VZ_PLAYER_PROFILE_GENERATE})
  elseif(VZ_PLAYER_PROFILE AND CMAKE_BUILD_TYPE STREQUAL "Release")
    if(NOT IS_DIRECTORY "${VZ_PLAYER_PROFILE}")
      message(FATAL_ERROR "VZ_PLAYER_PROFILE: no profile in ${VZ_PLAYER_PROFILE} (make player-profile makes one)")
    endif()
    # The profile lets the compiler see paths it did not before and warn of
    # them: warnings stay warnings in these objects.
    set(VZ_LAYER_PROFILE_OPTIONS -fprofile-use=${VZ_PLAYER_PROFILE} -fprofile-partial-training
        -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile -Wno-coverage-mismatch -Wno-error)
  endif()
endif()

# Jumbo builds: a target's files compile in batches of BATCH, so the headers
# they share (GoogleTest, the engine's) are read once per batch rather than
# once per file. This is the one place that names CMake's own batch
# properties.
function(vz_jumbo target enabled batch)
  if(enabled)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# The given files cannot share a batch: each compiles on its own.
function(vz_jumbo_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

set(VZ_ALL_LAYERS "" CACHE INTERNAL "")

function(vz_collect_sources out)
  set(result "")
  foreach(dir IN LISTS ARGN)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}")
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.c")
      foreach(f IN LISTS found)
        if(f MATCHES "/Tests/" OR f MATCHES "/main\\.cpp$")
          continue()
        endif()
        list(APPEND result "${f}")
      endforeach()
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# A support file that several test programs share (given from the source
# root) compiles once, as an object library, and each program takes its
# objects; its own area's program drops the copy its Tests/ folder gave it.
# It sees what its first program links and VZ_SOURCE_DIR, not a program's own
# VZ_TEST_DATA_DIR.
function(vz_test_support target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(rel IN LISTS ARGN)
    set(src "${CMAKE_SOURCE_DIR}/${rel}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(lib "vz_support_${id}")
    if(NOT TARGET ${lib})
      add_library(${lib} OBJECT "${src}")
      target_link_libraries(${lib} PRIVATE ${libs})
      # GoogleTest's flags whichever program comes first (a benchmark may
      # link it only after taking the file), so that a configuration without
      # the tests compiles the file as the tests' build did and CI's build
      # without the tests takes its object as it stands.
      if(TARGET GTest::gtest)
        target_link_libraries(${lib} PRIVATE GTest::gtest)
      endif()
      target_compile_definitions(${lib} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    endif()
    get_target_property(srcs ${target} SOURCES)
    list(REMOVE_ITEM srcs "${src}")
    set_property(TARGET ${target} PROPERTY SOURCES ${srcs} $<TARGET_OBJECTS:${lib}>)
  endforeach()
endfunction()

# DEPS are the layers below that the layer's own code may call; TEST_DEPS are
# what its test executables link on top (the native engine under a managed
# layer's tests).
function(vz_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;TEST_DEPS" ${ARGN})
  vz_collect_sources(srcs ${L_DIRS})
  if(srcs)
    if(VZ_SYNTAX_ONLY)
      add_library(${name} OBJECT ${srcs})
      target_compile_options(${name} PRIVATE -fsyntax-only)
    elseif(VZ_SHARED)
      add_library(${name} SHARED ${srcs})
      # A layer must resolve everything from itself and the layers below it.
      # The fuzz build's libraries call into the sanitizer and fuzzer
      # runtimes, which only the executables carry.
      if(NOT VZ_FUZZ)
        target_link_options(${name} PRIVATE "LINKER:--no-undefined")
      endif()
      # The layers are loaded with the program, never opened later, so their
      # thread-local variables can sit in the static TLS block and be reached
      # without a call into the dynamic linker.
      target_compile_options(${name} PRIVATE -ftls-model=initial-exec)
      # Each function and datum in a section of its own, so that the player,
      # which holds the layers' objects, leaves out what it never reaches
      # (--gc-sections): about a seventh of the code, and the pages it would map.
      target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
      if(VZ_LAYER_LTO)
        target_compile_options(${name} PRIVATE -flto=auto -ffat-lto-objects)
        target_link_options(${name} PRIVATE -fno-lto)
      endif()
      target_compile_options(${name} PRIVATE ${VZ_LAYER_PROFILE_OPTIONS})
      # Calls and function pointers to a layer's own functions bind inside
      # the layer at link time: the loader then resolves only the symbols
      # that cross layers (about half of them before), which is most of the
      # player's load time. Data still binds globally, so every static and
      # template variable stays one object for the whole program. The global
      # operator new and delete stay with the program's look-up (a sanitizer
      # or the fuzzer interposes them), so memory goes back where it came from.
      # (A dynamic list alone would bind every other symbol, data too, inside
      # the layer; --dynamic-list-data keeps the data global.)
      target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions" "LINKER:--dynamic-list-data"
                          "LINKER:--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/PreemptibleSymbols.list"
                          "LINKER:--version-script=${CMAKE_SOURCE_DIR}/cmake/LayerExports.map")
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/PreemptibleSymbols.list"
                   "${CMAKE_SOURCE_DIR}/cmake/LayerExports.map")
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${L_DEPS} Threads::Threads ${CMAKE_DL_LIBS})
    vz_jumbo(${name} "${VZ_JUMBO}" ${VZ_JUMBO_BATCH})
    if(VZ_JUMBO)
      # Files that cannot share a batch (cmake/JumboSkip.cmake says why).
      foreach(rel IN LISTS VZ_JUMBO_SKIP)
        if("${CMAKE_SOURCE_DIR}/${rel}" IN_LIST srcs)
          vz_jumbo_alone("${CMAKE_SOURCE_DIR}/${rel}")
        endif()
      endforeach()
    endif()
    set(kind PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${L_DEPS} Threads::Threads ${CMAKE_DL_LIBS})
    set(kind INTERFACE)
  endif()
  set(VZ_TARGET ${name})
  set(VZ_TARGET_KIND ${kind})

  # Area-specific additions.
  foreach(dir IN LISTS L_DIRS)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}")
      file(GLOB_RECURSE area_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/Area.cmake")
      foreach(af IN LISTS area_files)
        include("${af}")
      endforeach()
    endif()
  endforeach()

  # The shared GoogleTest environment that starts the engine for the test
  # programs of the engine and the layers above it.
  # (The benchmarks that run inside a test take it too.)
  if((VZ_TESTS OR VZ_BENCH) AND name STREQUAL "vz_engine" AND NOT TARGET vz_test_environment)
    add_library(vz_test_environment OBJECT "${CMAKE_SOURCE_DIR}/testing/EngineTestEnvironment.cpp")
    target_link_libraries(vz_test_environment PUBLIC ${name} GTest::gtest)
  endif()

  # One test executable per Tests/ folder; <layer>_tests builds those of a
  # layer, so that a part of the suite (CI's sanitized step) can name them
  # without listing every folder.
  if(VZ_TESTS)
    add_custom_target(${name}_tests)
    foreach(dir IN LISTS L_DIRS)
      if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}")
        continue()
      endif()
      # Areas one or two folders down (Runtime/Mono, Runtime/Mono/Serialization).
      file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*/Tests/*.cpp"
        "${CMAKE_SOURCE_DIR}/${dir}/*/*/Tests/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/Tests/*.cpp")
      set(test_dirs "")
      foreach(t IN LISTS test_srcs)
        string(REGEX REPLACE "/Tests/.*$" "" area "${t}")
        list(APPEND test_dirs "${area}")
      endforeach()
      list(REMOVE_DUPLICATES test_dirs)
      foreach(area IN LISTS test_dirs)
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${area}")
        string(REPLACE "/" "_" exe "${rel}")
        string(REPLACE "-" "_" exe "${exe}")
        set(exe "${exe}_Tests")
        file(GLOB_RECURSE area_tests CONFIGURE_DEPENDS "${area}/Tests/*.cpp")
        add_executable(${exe} ${area_tests})
        add_dependencies(${name}_tests ${exe})
        vz_jumbo(${exe} "${VZ_JUMBO_TESTS}" ${VZ_JUMBO_TESTS_BATCH})
        if(VZ_JUMBO_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
          # A test file's fixtures sit in its anonymous namespace; included
          # into the batch's one file, GCC takes them for a header's (a GCC
          # warning, which clang does not know).
          target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
        endif()
        # OpenGL ES too: many tests draw and read back through GL themselves,
        # while the layers open it only when a GL display is made.
        target_link_libraries(${exe} PRIVATE ${name} ${L_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main GLESv2)
        if(TARGET vz_test_environment)
          target_link_libraries(${exe} PRIVATE vz_test_environment)
        endif()
        target_compile_definitions(${exe} PRIVATE
          VZ_TEST_DATA_DIR="${area}/Tests/data" VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
        if(VZ_TEST_OPTIMIZE)
          target_compile_options(${exe} PRIVATE ${VZ_TEST_OPTIMIZE})
        endif()
        # A Tests.cmake may set VZ_TEST_PROPERTIES (more properties of
        # every discovered test, such as its ENVIRONMENT).
        set(VZ_TEST_PROPERTIES "")
        if(EXISTS "${area}/Tests/Tests.cmake")
          set(VZ_TEST_TARGET ${exe})
          include("${area}/Tests/Tests.cmake")
        endif()
        if(VZ_JUMBO_TESTS)
          # Only the test files share the batch: support files and
          # environments, several of which a program may take from other
          # areas, each keep their own file-local set-up.
          get_target_property(exe_srcs ${exe} SOURCES)
          foreach(src IN LISTS exe_srcs)
            if(NOT src MATCHES "Tests\\.cpp$")
              vz_jumbo_alone("${src}")
            endif()
          endforeach()
        endif()
        gtest_discover_tests(${exe} TEST_PREFIX "${rel}." DISCOVERY_MODE PRE_TEST
          DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ${VZ_TEST_PROPERTIES})
      endforeach()
    endforeach()
  endif()

  set(VZ_ALL_LAYERS ${VZ_ALL_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# A test program of the engine whose cases drive it through the player's shell
# (its web connection and its device facts) runs on the shell's table in
# place of the engine tests' stand-in (a Tests.cmake calls it).
function(vz_test_on_player_shell target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  list(REMOVE_ITEM libs vz_standin_platform)
  set_property(TARGET ${target} PROPERTY LINK_LIBRARIES ${libs} vz_shell_platform)
endfunction()

# With static layers, a program on the whole stack takes every object of every
# layer, as it would from the shared ones: the self-registering objects (the
# start-up nodes, type and module registrations) are referenced by nothing,
# and a plain archive would leave them out (the program then fails at its
# first use of what they register).
function(vz_link_whole_layers target)
  if(VZ_SHARED)
    return()
  endif()
  set(archives "")
  foreach(layer IN LISTS VZ_ALL_LAYERS)
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${layer}>")
    endif()
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()

# Executables: tools/<name>/main.cpp becomes the program <name> on the tools layer.
function(vz_tool_executables)
  file(GLOB tool_mains CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/*/main.cpp")
  foreach(m IN LISTS tool_mains)
    get_filename_component(dir "${m}" DIRECTORY)
    get_filename_component(tool "${dir}" NAME)
    add_executable(${tool} "${m}")
    target_link_libraries(${tool} PRIVATE vz_tools)
    vz_link_whole_layers(${tool})
  endforeach()
endfunction()

# The player holds the objects of every layer itself, linked once into one
# program, while the tests, tools and benchmarks link the shared layers: each
# layer still links alone (--no-undefined) and the direction stays enforced
# there, but the player's start pays no loader look-ups across two dozen
# libraries and maps no symbol tables of theirs (most of a shared layer's
# read-only pages). Its main compiles as an object of its own, so it sees the
# layers' headers and options without linking the shared libraries.
function(vz_player_holding_layers target main)
  add_library(${target}_main OBJECT "${main}")
  target_link_libraries(${target}_main PRIVATE ${ARGN})
  set(objects $<TARGET_OBJECTS:${target}_main>)
  set(external "")
  set(held "")
  foreach(layer IN LISTS VZ_ALL_LAYERS)
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND objects $<TARGET_OBJECTS:${layer}>)
      list(APPEND held ${layer})
      get_target_property(libs ${layer} LINK_LIBRARIES)
    else()
      get_target_property(libs ${layer} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(lib IN LISTS libs)
      if(lib AND NOT lib IN_LIST VZ_ALL_LAYERS)
        list(APPEND external ${lib})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES external)
  add_executable(${target} ${objects})
  target_link_libraries(${target} PRIVATE ${external})
  # The layers it holds, for what follows links (vz_reaches_instrumented).
  set_property(TARGET ${target} PROPERTY VZ_HELD_LAYERS ${held} ${target}_main)
  # Sections nothing reaches are left out; relative relocations are packed
  # (one word for a run of them, where the linker and the C library know
  # the form), so the loader reads a few kilobytes where it read megabytes.
  target_link_options(${target} PRIVATE "LINKER:-O1" "LINKER:--gc-sections" "LINKER:--as-needed")
  if(VZ_LAYER_LTO)
    # The code made at link time keeps a section per function and datum, as
    # the objects were compiled (--gc-sections and the start-up order rest on it).
    target_link_options(${target} PRIVATE -flto=auto -ffunction-sections -fdata-sections)
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" VZ_LINKER_PACKS_RELATIVE_RELOCS)
  if(VZ_LINKER_PACKS_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
  # The functions start-up runs lie side by side (the kernel maps code in
  # runs of pages around each fault, so scattered they made most of the code
  # resident); the linker's own layout stays for the rest.
  set(order "${CMAKE_SOURCE_DIR}/cmake/PlayerStartupOrder.ld")
  if(VZ_STARTUP_ORDER AND EXISTS "${order}")
    check_linker_flag(CXX "LINKER:-T,${order}" VZ_LINKER_TAKES_STARTUP_ORDER)
    if(VZ_LINKER_TAKES_STARTUP_ORDER)
      target_link_options(${target} PRIVATE "LINKER:-T,${order}")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order}")
    endif()
  endif()
endfunction()

function(vz_player_executable)
  set(main "${CMAKE_SOURCE_DIR}/PlatformDependent/iPhonePlayer/main.cpp")
  if(EXISTS "${main}")
    # The headless driver (tools) is linked in and stays inert without its switch.
    set(layers vz_tools vz_game vz_engine vz_player_shell vz_plugins)
    # The fuzz build's objects call into runtimes only its fuzz targets carry.
    if(VZ_SHARED AND NOT VZ_SYNTAX_ONLY AND NOT VZ_FUZZ)
      vz_player_holding_layers(vezoz-player "${main}" ${layers})
    else()
      add_executable(vezoz-player "${main}")
      target_link_libraries(vezoz-player PRIVATE ${layers})
      vz_link_whole_layers(vezoz-player)
    endif()
  endif()
  vz_tool_executables()
endfunction()

function(vz_benchmarks)
  if(NOT VZ_BENCH)
    return()
  endif()
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
  foreach(b IN LISTS benches)
    get_filename_component(bn "${b}" NAME_WE)
    add_executable(bench_${bn} "${b}")
    target_link_libraries(bench_${bn} PRIVATE vz_tools vz_shell_platform benchmark::benchmark GLESv2)
    if(VZ_BENCH_OPTIMIZE)
      target_compile_options(bench_${bn} PRIVATE ${VZ_BENCH_OPTIMIZE})
    endif()
    if(EXISTS "${CMAKE_SOURCE_DIR}/bench/${bn}.cmake")
      set(VZ_BENCH_TARGET bench_${bn})
      include("${CMAKE_SOURCE_DIR}/bench/${bn}.cmake")
    endif()
    # A benchmark links only our libraries that this configuration makes: a
    # name of ours that is no target here (one made only with the tests, say)
    # would reach the linker as a missing library.
    get_target_property(linked bench_${bn} LINK_LIBRARIES)
    foreach(lib IN LISTS linked)
      if(lib MATCHES "^vz_" AND NOT TARGET ${lib})
        message(FATAL_ERROR "bench_${bn} links ${lib}, which this configuration does not make")
      endif()
    endforeach()
  endforeach()
endfunction()

# Without VZ_FUZZ each fuzz target is still built, with a small driver that
# replays the files of fuzz/corpus/<name>/, and runs as a test: the targets
# stay compiled and their corpora stay crash-free.
function(vz_fuzz_targets)
  file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*.cpp")
  foreach(f IN LISTS fuzzers)
    get_filename_component(fn "${f}" NAME_WE)
    if(VZ_FUZZ)
      add_executable(fuzz_${fn} "${f}")
      target_compile_options(fuzz_${fn} PRIVATE -fsanitize=fuzzer)
      target_link_options(fuzz_${fn} PRIVATE -fsanitize=fuzzer)
    else()
      # The replay driver compiles once for every target.
      if(NOT TARGET vz_fuzz_replay)
        add_library(vz_fuzz_replay OBJECT "${CMAKE_SOURCE_DIR}/fuzz/driver/ReplayMain.cxx")
        set_source_files_properties("${CMAKE_SOURCE_DIR}/fuzz/driver/ReplayMain.cxx"
          PROPERTIES LANGUAGE CXX)
      endif()
      add_executable(fuzz_${fn} "${f}" $<TARGET_OBJECTS:vz_fuzz_replay>)
      if(VZ_TEST_OPTIMIZE)
        target_compile_options(fuzz_${fn} PRIVATE ${VZ_TEST_OPTIMIZE})
      endif()
      if(VZ_TESTS)
        add_test(NAME fuzz.${fn} COMMAND fuzz_${fn} "${CMAKE_SOURCE_DIR}/fuzz/corpus/${fn}")
        set_tests_properties(fuzz.${fn} PROPERTIES TIMEOUT 600)
      endif()
    endif()
    target_link_libraries(fuzz_${fn} PRIVATE vz_tools vz_shell_platform)
    if(EXISTS "${CMAKE_SOURCE_DIR}/fuzz/${fn}.cmake")
      set(VZ_FUZZ_TARGET fuzz_${fn})
      include("${CMAKE_SOURCE_DIR}/fuzz/${fn}.cmake")
    endif()
  endforeach()
endfunction()

# Instruments only the code under the given folders (VZ_SANITIZE_DIRS): a
# target whose files all lie there as a whole, the files there of any other
# one by one. The plain code around them is still checked for leaks and
# for its calls into the C library; its own memory accesses are not.
function(vz_sanitize_dirs)
  set(options ${VZ_SANITIZE_COMPILE_OPTIONS} ${VZ_SANITIZE_OPTIMIZE})
  set(prefixes "")
  foreach(dir IN LISTS ARGN)
    list(APPEND prefixes "${CMAKE_SOURCE_DIR}/${dir}/")
  endforeach()
  get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    set(inside "")
    set(outside FALSE)
    foreach(src IN LISTS srcs)
      if(src MATCHES "^\\$<")
        continue()
      endif()
      set(found FALSE)
      foreach(p IN LISTS prefixes)
        string(FIND "${src}" "${p}" at)
        if(at EQUAL 0)
          set(found TRUE)
        endif()
      endforeach()
      if(found)
        list(APPEND inside "${src}")
      else()
        set(outside TRUE)
      endif()
    endforeach()
    # A target wholly inside takes the options as a target, so that its
    # files still share their jumbo batches (a file with options of its own
    # compiles alone).
    if(inside AND NOT outside)
      target_compile_options(${t} PRIVATE ${options})
    elseif(inside)
      set_property(SOURCE ${inside} APPEND PROPERTY COMPILE_OPTIONS ${options})
    endif()
    if(inside)
      list(APPEND instrumented ${t})
    endif()
  endforeach()
  if(VZ_SANITIZE_OPTIMIZE)
    foreach(hot IN LISTS VZ_SANITIZE_HOT_SOURCES)
      set_property(SOURCE "${CMAKE_SOURCE_DIR}/${hot}" APPEND PROPERTY COMPILE_OPTIONS -O2)
    endforeach()
  endif()
  # The runtime goes into every program and shared library that links an
  # instrumented target, directly or through others: the sanitizer's heap
  # must be the process's from its first allocation on.
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    vz_reaches_instrumented(${t} "${instrumented}" reaches)
    if(reaches)
      target_link_options(${t} PRIVATE -fsanitize=${VZ_SANITIZE})
    endif()
  endforeach()
endfunction()

# Whether a target is or links (through its own and its dependencies' link
# libraries) one of the instrumented targets.
function(vz_reaches_instrumented target instrumented out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t IN_LIST instrumented)
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${t} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
      # A program that holds the layers' objects (the player) reaches them too.
      get_target_property(held ${t} VZ_HELD_LAYERS)
      if(held)
        list(APPEND deps ${held})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(d IN LISTS deps)
      # A dependency named through a generator expression ($<LINK_ONLY:x>)
      # is followed by its name.
      string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" d "${d}")
      if(NOT d MATCHES "^\\$<" AND NOT d IN_LIST seen)
        list(APPEND queue ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
