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
#  - bench/<name>.cpp is one Google Benchmark program (bench/<name>.cmake may
#    add libraries); fuzz/<name>.cpp is one libFuzzer target.

option(VZ_SHARED "Build the layer libraries as shared libraries" ON)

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

# DEPS are the layers below that the layer's own code may call; TEST_DEPS are
# what its test executables link on top (the native engine under a managed
# layer's tests).
function(vz_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;TEST_DEPS" ${ARGN})
  vz_collect_sources(srcs ${L_DIRS})
  if(srcs)
    if(VZ_SHARED)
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
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${L_DEPS} Threads::Threads ${CMAKE_DL_LIBS})
    if(VZ_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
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
  if(VZ_TESTS AND name STREQUAL "vz_engine" AND NOT TARGET vz_test_environment)
    add_library(vz_test_environment OBJECT "${CMAKE_SOURCE_DIR}/testing/EngineTestEnvironment.cpp")
    target_link_libraries(vz_test_environment PUBLIC ${name} GTest::gtest)
  endif()

  # One test executable per Tests/ folder.
  if(VZ_TESTS)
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
        target_link_libraries(${exe} PRIVATE ${name} ${L_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
        if(TARGET vz_test_environment)
          target_link_libraries(${exe} PRIVATE vz_test_environment)
        endif()
        target_compile_definitions(${exe} PRIVATE
          VZ_TEST_DATA_DIR="${area}/Tests/data" VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
        # Tests.cmake may set VZ_TEST_LABELS, the CTest labels of the area's tests.
        set(VZ_TEST_LABELS "")
        if(EXISTS "${area}/Tests/Tests.cmake")
          set(VZ_TEST_TARGET ${exe})
          include("${area}/Tests/Tests.cmake")
        endif()
        set(label_properties "")
        if(VZ_TEST_LABELS)
          set(label_properties LABELS "${VZ_TEST_LABELS}")
        endif()
        gtest_discover_tests(${exe} TEST_PREFIX "${rel}." DISCOVERY_MODE PRE_TEST
          DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ${label_properties})
      endforeach()
    endforeach()
  endif()

  set(VZ_ALL_LAYERS ${VZ_ALL_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# Executables: tools/<name>/main.cpp becomes the program <name> on the tools layer.
function(vz_tool_executables)
  file(GLOB tool_mains CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/*/main.cpp")
  foreach(m IN LISTS tool_mains)
    get_filename_component(dir "${m}" DIRECTORY)
    get_filename_component(tool "${dir}" NAME)
    add_executable(${tool} "${m}")
    target_link_libraries(${tool} PRIVATE vz_tools)
  endforeach()
endfunction()

function(vz_player_executable)
  set(main "${CMAKE_SOURCE_DIR}/PlatformDependent/iPhonePlayer/main.cpp")
  if(EXISTS "${main}")
    add_executable(vezoz-player "${main}")
    # The headless driver (tools) is linked in and stays inert without its switch.
    target_link_libraries(vezoz-player PRIVATE vz_tools vz_game vz_engine)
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
    target_link_libraries(bench_${bn} PRIVATE vz_tools benchmark::benchmark)
    if(EXISTS "${CMAKE_SOURCE_DIR}/bench/${bn}.cmake")
      set(VZ_BENCH_TARGET bench_${bn})
      include("${CMAKE_SOURCE_DIR}/bench/${bn}.cmake")
    endif()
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
      add_executable(fuzz_${fn} "${f}" "${CMAKE_SOURCE_DIR}/fuzz/driver/ReplayMain.cxx")
      set_source_files_properties("${CMAKE_SOURCE_DIR}/fuzz/driver/ReplayMain.cxx"
        PROPERTIES LANGUAGE CXX)
      if(VZ_TESTS)
        add_test(NAME fuzz.${fn} COMMAND fuzz_${fn} "${CMAKE_SOURCE_DIR}/fuzz/corpus/${fn}")
        set_tests_properties(fuzz.${fn} PROPERTIES TIMEOUT 600)
      endif()
    endif()
    target_link_libraries(fuzz_${fn} PRIVATE vz_tools)
  endforeach()
endfunction()
