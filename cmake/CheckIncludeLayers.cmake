# Refuses an #include "..." that points up the layer table:
#
#   Platform/*  <  native engine (Runtime, Modules, PlatformDependent, Classes)
#               <  managed/engine, managed/ui, managed/text-mesh
#               <  managed/common-framework  <  game  <  tools
#
# A Platform layer includes nothing of ours beyond itself, except the layers
# built on the managed runtime (Platform/Injection, Platform/JsonSerializer).
# Managed layers include only Platform/ManagedRuntime and managed layers at
# or below their own. Tests/, bench/ and fuzz/ are exempt: they may reach
# anything they need to set a case up.
#
#   cmake -DVZ_SOURCE_DIR=<tree> -P cmake/CheckIncludeLayers.cmake
#   cmake -DVZ_SOURCE_DIR=<tree> -DVZ_SELF_TEST=ON -P cmake/CheckIncludeLayers.cmake
#
# The self-test runs the rules on a table of made-up includes, so a rule that
# stops refusing is noticed without planting a wrong include in the tree.

cmake_minimum_required(VERSION 3.25)

if(NOT VZ_SOURCE_DIR)
  get_filename_component(VZ_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# Platform layers that are built on the managed runtime.
set(VZ_PLATFORM_ON_MANAGED_RUNTIME Platform/Injection Platform/JsonSerializer)
# The game-side kits: platform layers that only the game itself calls.
set(VZ_GAME_SIDE_KITS Platform/Coroutines Platform/Injection Platform/JsonSerializer)

# Deliberate exceptions: "<including file>|<included file>|<reason>".
set(VZ_LAYER_EXCEPTIONS
  "PlatformDependent/iPhonePlayer/main.cpp|tools/HeadlessDriver/PlayerDriver.h|the player's entry links every layer and hands the driver its switches"
)

# The layer of a path relative to the tree: sets <out>_RANK (-1: none of
# ours, e.g. a build file) and <out>_NAME.
function(vz_layer_of path out)
  set(rank -1)
  set(name "")
  if(path MATCHES "^Platform/([^/]+)/")
    set(rank 0)
    set(name "Platform/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^(Runtime|Modules|PlatformDependent|Classes)/")
    set(rank 1)
    set(name "native")
  elseif(path MATCHES "^managed/(engine|ui|text-mesh)/")
    set(rank 2)
    set(name "managed/engine")
  elseif(path MATCHES "^managed/common-framework/")
    set(rank 3)
    set(name "managed/common-framework")
  elseif(path MATCHES "^game/")
    set(rank 4)
    set(name "game")
  elseif(path MATCHES "^tools/")
    set(rank 5)
    set(name "tools")
  endif()
  set(${out}_RANK ${rank} PARENT_SCOPE)
  set(${out}_NAME "${name}" PARENT_SCOPE)
endfunction()

# Sets <out> to an empty string when <from> may include <to>, else to why not.
function(vz_include_verdict from to out)
  set(verdict "")
  vz_layer_of("${from}" a)
  vz_layer_of("${to}" b)
  if(a_RANK LESS 0 OR b_RANK LESS 0)
    # Outside the layers (build files, bench/, fuzz/): nothing to check.
  elseif(a_RANK EQUAL 0)
    if(NOT b_NAME STREQUAL a_NAME)
      if(NOT (a_NAME IN_LIST VZ_PLATFORM_ON_MANAGED_RUNTIME AND b_NAME STREQUAL "Platform/ManagedRuntime"))
        set(verdict "${a_NAME} depends on nothing of ours but itself")
      endif()
    endif()
  elseif(a_RANK GREATER_EQUAL 2 AND a_RANK LESS 5)
    if(b_RANK EQUAL 0 AND NOT b_NAME STREQUAL "Platform/ManagedRuntime")
      set(verdict "managed code reaches the platform only through Platform/ManagedRuntime")
    elseif(b_RANK EQUAL 1)
      set(verdict "managed code never includes the native engine")
    elseif(b_RANK GREATER a_RANK)
      set(verdict "${a_NAME} is below ${b_NAME}")
    endif()
  elseif(b_RANK GREATER a_RANK)
    set(verdict "${a_NAME} is below ${b_NAME}")
  endif()
  # A managed class's internal-call list is the one declaration both sides of
  # the boundary read: the engine generates its bindings' declarations and
  # registrations from it. It holds declarations only, so the engine may read
  # it although it sits in a managed layer.
  if(verdict AND a_RANK EQUAL 1 AND to MATCHES "^managed/[^/]+/InternalCalls/[^/]+\\.inc$")
    set(verdict "")
  endif()
  # The game reaches its own kits directly; the layers below it do not.
  if(verdict AND a_NAME STREQUAL "game" AND b_NAME IN_LIST VZ_GAME_SIDE_KITS)
    set(verdict "")
  endif()
  if(verdict)
    foreach(e IN LISTS VZ_LAYER_EXCEPTIONS)
      string(REPLACE "|" ";" parts "${e}")
      list(GET parts 0 ef)
      list(GET parts 1 et)
      if(ef STREQUAL from AND et STREQUAL to)
        set(verdict "")
      endif()
    endforeach()
  endif()
  set(${out} "${verdict}" PARENT_SCOPE)
endfunction()

function(vz_self_test)
  # "<from>|<to>|<0 allowed, 1 refused>"
  set(cases
    "Runtime/Math/Vector3.cpp|Runtime/Utilities/Hash.h|0"
    "Runtime/Utilities/Hash.cpp|Platform/ManagedRuntime/Object.h|0"
    "Runtime/Utilities/Hash.cpp|managed/engine/Object.h|1"
    "Modules/IMGUI/GUI.cpp|tools/ArchiveWriter/ArchiveWriter.h|1"
    "Platform/ManagedRuntime/Object.cpp|Runtime/Utilities/Hash.h|1"
    "Platform/ManagedRuntime/Object.cpp|Platform/Injection/Container.h|1"
    "Platform/Injection/Container.cpp|Platform/ManagedRuntime/Object.h|0"
    "Platform/JsonSerializer/Reader.cpp|Platform/ManagedRuntime/Object.h|0"
    "Platform/JsonSerializer/Reader.cpp|Platform/Injection/Container.h|1"
    "Platform/Coroutines/CoroutineScheduler.cpp|Platform/ManagedRuntime/Object.h|1"
    "Platform/Injection/Container.cpp|Platform/AppShell/Clock.h|1"
    "managed/engine/Object.cpp|Platform/ManagedRuntime/Object.h|0"
    "managed/engine/Object.cpp|Platform/Injection/Container.h|1"
    "managed/engine/Object.cpp|Runtime/Scripting/ScriptingTypes.h|1"
    "managed/ui/Button.cpp|managed/engine/Object.h|0"
    "managed/engine/Object.cpp|managed/common-framework/Signal.h|1"
    "managed/common-framework/Signal.cpp|managed/engine/Object.h|0"
    "game/model/Club.cpp|managed/common-framework/Signal.h|0"
    "game/model/Club.cpp|Runtime/BaseClasses/GameObject.h|1"
    "game/model/Club.cpp|Platform/Coroutines/CoroutineScheduler.h|0"
    "game/model/Club.cpp|Platform/AppShell/Clock.h|1"
    "managed/common-framework/Signal.cpp|Platform/Coroutines/CoroutineScheduler.h|1"
    "managed/common-framework/Signal.cpp|game/model/Club.h|1"
    "tools/ArchiveWriter/ArchiveWriter.cpp|Runtime/File/Archive.h|0"
    "tools/ArchiveWriter/ArchiveWriter.cpp|game/model/Club.h|0"
    "Modules/IMGUI/GUI.cpp|managed/engine/InternalCalls/GUI.icalls.inc|0"
    "Modules/IMGUI/GUI.cpp|managed/engine/IMGUI/GUI.h|1"
    "Platform/ManagedRuntime/Object.cpp|managed/engine/InternalCalls/GUI.icalls.inc|1"
  )
  set(failed 0)
  foreach(c IN LISTS cases)
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    list(GET parts 2 refused)
    vz_include_verdict("${from}" "${to}" verdict)
    if(verdict AND refused EQUAL 0)
      message(SEND_ERROR "self-test: ${from} -> ${to} refused (${verdict}) but is allowed")
      set(failed 1)
    elseif(NOT verdict AND refused EQUAL 1)
      message(SEND_ERROR "self-test: ${from} -> ${to} allowed but points up the layers")
      set(failed 1)
    endif()
  endforeach()
  if(failed)
    message(FATAL_ERROR "include layer rules: self-test failed")
  endif()
  message(STATUS "include layer rules: self-test passed")
endfunction()

if(VZ_SELF_TEST)
  vz_self_test()
  return()
endif()

file(GLOB_RECURSE sources RELATIVE "${VZ_SOURCE_DIR}"
  "${VZ_SOURCE_DIR}/Platform/*" "${VZ_SOURCE_DIR}/Runtime/*" "${VZ_SOURCE_DIR}/Modules/*"
  "${VZ_SOURCE_DIR}/PlatformDependent/*" "${VZ_SOURCE_DIR}/Classes/*" "${VZ_SOURCE_DIR}/managed/*"
  "${VZ_SOURCE_DIR}/game/*" "${VZ_SOURCE_DIR}/tools/*")
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|c|cc|cpp|inc|inl|mm)$")
list(FILTER sources EXCLUDE REGEX "(^|/)Tests/")

set(refused 0)
set(used_exceptions "")
foreach(src IN LISTS sources)
  # Internal-call lists are included through the name in MRT_ICALL_LIST.
  file(STRINGS "${VZ_SOURCE_DIR}/${src}" lines REGEX "^[ \t]*#[ \t]*(include|define[ \t]+MRT_ICALL_LIST)[ \t]*\"")
  get_filename_component(src_dir "${src}" DIRECTORY)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*(include|define[ \t]+MRT_ICALL_LIST)[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc "${CMAKE_MATCH_2}")
    # Includes are written from the tree's root; a name beside the file is
    # resolved against its folder.
    if(EXISTS "${VZ_SOURCE_DIR}/${src_dir}/${inc}" AND NOT EXISTS "${VZ_SOURCE_DIR}/${inc}")
      get_filename_component(target "${VZ_SOURCE_DIR}/${src_dir}/${inc}" ABSOLUTE)
      file(RELATIVE_PATH target "${VZ_SOURCE_DIR}" "${target}")
    else()
      set(target "${inc}")
    endif()
    vz_include_verdict("${src}" "${target}" verdict)
    if(verdict)
      message(SEND_ERROR "${src}: #include \"${inc}\" points up the layers: ${verdict}")
      math(EXPR refused "${refused} + 1")
    endif()
  endforeach()
endforeach()

if(refused GREATER 0)
  message(FATAL_ERROR "${refused} include(s) point up the layer table (cmake/CheckIncludeLayers.cmake)")
endif()
list(LENGTH sources count)
message(STATUS "include layers: ${count} files checked, none points up")
