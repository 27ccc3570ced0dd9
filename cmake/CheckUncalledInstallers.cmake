# Lists the engine's installers of hooks, queries and callbacks that nothing
# in the running program calls.
#
# An installer is a function declared in a header of Runtime/, Modules/,
# Platform/ or managed/ whose name starts with Set, Install or Register,
# that returns void or bool, and that takes a hook: a parameter whose type
# names a Hook(s), Query, Callback(s), Function, Func, Handler, Services,
# Calls, Proc, Sender, Lookup, Provider, Writer or Access, or a function
# pointer. It is called when some source outside the tests names it as a
# call or takes its address:
#
#   SetFooHook(&Foo);      table.install = &InstallFoo;      return SetFoo(x);
#
# Sources read for calls: Runtime/, Modules/, Platform/, managed/,
# PlatformDependent/, Classes/, tools/ and game/; Tests/ folders, bench/ and
# fuzz/ are not read. Names are matched as words, not per class.
#
# Every installer nothing calls must be on the reviewed list below with the
# reason: a test seam, whose unset answer is the player's own, or a hook the
# player does not install yet. An uncalled installer that is not on it fails
# the check, and so does a listed one that is called now or gone.
#
#   cmake -DVZ_SOURCE_DIR=<tree> -P cmake/CheckUncalledInstallers.cmake
#   cmake -DVZ_SOURCE_DIR=<tree> -DVZ_LIST=ON -P cmake/CheckUncalledInstallers.cmake
#   cmake -DVZ_SELF_TEST=ON -P cmake/CheckUncalledInstallers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT VZ_SOURCE_DIR)
  get_filename_component(VZ_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
else()
  get_filename_component(VZ_SOURCE_DIR "${VZ_SOURCE_DIR}" ABSOLUTE)
endif()

# "<declaring file>|<installer>|<reason>" (no semicolon in a reason).
set(VZ_UNCALLED_INSTALLERS_REVIEWED
  # Test seams: unset, the player's own answer.
  "Runtime/PreloadManager/LoadOperation.h|SetAsyncUploadHooks|test seam: unset, the asynchronous upload manager's own pending and completion answers"
  "Runtime/UI/CanvasManager.h|SetCanvasManagerHooks|test seam: unset, the canvas manager's default hooks (the engine's canvases, displays and will-render list)"
  "Modules/VezozAnalytics/CoreStats/DeviceInfoEvent.h|SetDeviceInfoSourcesHook|test seam: unset, the device facts are the engine's own sources"
  "Runtime/Logging/LogSystem.h|SetFatalLogEntryHook|test seam: unset, a fatal entry ends the process"
  "Runtime/GfxDevice/metal/MetalShell.h|SetMetalShellServices|test seam: unset, the shell's table of the platform services"
  "Runtime/ParticleSystem/ParticleSystem.h|SetParticleModuleCallHook|test seam: unset, the module calls of an update are not observed"
  "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderPipeline.h|SetScriptablePipelineAssetAccess|test seam: the start-up installs the access with the pipeline's default-material hooks"
  "Runtime/Misc/ColorGamut.h|SetWideColorSurfacesQuery|test seam: unset, the player renders to no wide-colour surface (none on this platform)"
  "Runtime/Graphics/GPUFencePool.h|SetGPUFenceDeviceHooks|test seam: unset, a fence of the pool counts as passed at once, as every graphics device of this system answers"
  "Runtime/Application/Player/PlayerLoop.h|SetBatchModeRenderFunction|test seam: unset, a batch-mode frame draws nothing (a batch-mode player has no window and the loop's row gives the pass no other work)"
)

macro(vz_installers_read path var)
  file(READ "${path}" ${var})
  string(REPLACE ";" "@semicolon@" ${var} "${${var}}")
  string(REPLACE "[" "@open@" ${var} "${${var}}")
  string(REPLACE "]" "@close@" ${var} "${${var}}")
  string(REPLACE "\\" "@backslash@" ${var} "${${var}}")
endmacro()

set(VZ_INSTALLER_HOOK_TYPES "(Hook|Hooks|Query|Callback|Callbacks|Function|Func|Handler|Services|Calls|Proc|Sender|Lookup|Provider|Writer|Access)([^A-Za-z0-9_]|$)|\\(\\*")

# Sets <out> to "<line>|<name>" for every installer one header declares.
function(vz_installers_declared content out)
  string(REPLACE "\n" ";" lines "${content}")
  set(result "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "(Set|Install|Register)")
      continue()
    endif()
    if(line MATCHES "^[ \t]*((static|inline)[ \t]+)*(void|bool)[ \t]+((Set|Install|Register)[A-Za-z0-9_]*)[ \t]*\\((.*)\\)[ \t]*(const)?[ \t]*@semicolon@")
      set(name "${CMAKE_MATCH_4}")
      set(params "${CMAKE_MATCH_6}")
      if(params MATCHES "${VZ_INSTALLER_HOOK_TYPES}")
        list(APPEND result "${number}|${name}")
      endif()
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Appends to <names_var> every Set/Install/Register word one text calls or
# takes the address of.
function(vz_installers_called content names_var)
  set(names ${${names_var}})
  set(qualified "([A-Za-z_][A-Za-z0-9_]*::)*")
  foreach(pattern
      "[^A-Za-z0-9_ \t][ \t]*${qualified}(Set|Install|Register)[A-Za-z0-9_]*[ \t]*\\("
      "return[ \t]+${qualified}(Set|Install|Register)[A-Za-z0-9_]*[ \t]*\\("
      "&[ \t]*${qualified}(Set|Install|Register)[A-Za-z0-9_]*")
    string(REGEX MATCHALL "${pattern}" found "${content}")
    foreach(f IN LISTS found)
      string(REGEX MATCH "(Set|Install|Register)[A-Za-z0-9_]*[ \t]*\\(?$" word "${f}")
      string(REGEX REPLACE "[ \t]*\\($" "" word "${word}")
      list(APPEND names "${word}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${names_var} ${names} PARENT_SCOPE)
endfunction()

# Sets <out> to "<file>|<line>|<name>" for every installer of the tree under
# <root> that nothing outside the tests calls.
function(vz_installers_uncalled root out)
  set(reading "")
  foreach(dir Runtime Modules Platform managed PlatformDependent Classes tools game)
    foreach(ext h hpp cpp cc inc mm)
      file(GLOB_RECURSE found RELATIVE "${root}" "${root}/${dir}/*.${ext}")
      list(APPEND reading ${found})
    endforeach()
  endforeach()
  list(FILTER reading EXCLUDE REGEX "(^|/)Tests/")
  list(SORT reading)
  set(called "")
  set(installers "")
  foreach(src IN LISTS reading)
    vz_installers_read("${root}/${src}" content)
    if(NOT content MATCHES "(Set|Install|Register)")
      continue()
    endif()
    vz_installers_called("${content}" called)
    if(src MATCHES "^(Runtime|Modules|Platform|managed)/.*\\.(h|hpp|inc)$")
      vz_installers_declared("${content}" declared)
      foreach(d IN LISTS declared)
        list(APPEND installers "${src}|${d}")
      endforeach()
    endif()
  endforeach()
  set(result "")
  foreach(i IN LISTS installers)
    string(REPLACE "|" ";" parts "${i}")
    list(GET parts 2 name)
    list(FIND called "${name}" at)
    if(at EQUAL -1)
      list(APPEND result "${i}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Compares with a reviewed list; sets <out> to the number of faults.
function(vz_installers_compare uncalled reviewed mode out)
  set(faults 0)
  set(listed_keys "")
  foreach(r IN LISTS reviewed)
    string(REPLACE "|" ";" parts "${r}")
    list(GET parts 0 file)
    list(GET parts 1 name)
    list(APPEND listed_keys "${file}|${name}")
  endforeach()
  set(uncalled_keys "")
  foreach(u IN LISTS uncalled)
    string(REPLACE "|" ";" parts "${u}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 name)
    list(APPEND uncalled_keys "${file}|${name}")
    list(FIND listed_keys "${file}|${name}" at)
    if(at EQUAL -1)
      message(${mode} "${file}:${line}: installer ${name} is called only by tests (or not at all): install it in the start-up, or list it with its reason in cmake/CheckUncalledInstallers.cmake")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  foreach(k IN LISTS listed_keys)
    list(FIND uncalled_keys "${k}" at)
    if(at EQUAL -1)
      message(${mode} "${k}: listed as uncalled, but the program calls it now or it is gone: take it off the list")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  set(${out} ${faults} PARENT_SCOPE)
endfunction()

function(vz_self_test)
  set(tree "${CMAKE_CURRENT_BINARY_DIR}/uncalled-installers-self-test")
  file(REMOVE_RECURSE "${tree}")
  # Installers called in every way the check knows, and the ones it must
  # report: called only by a test, never named again. A setter of a plain
  # value is no installer.
  file(WRITE "${tree}/Runtime/Area/Hooks.h" [=[
#pragma once
typedef void (*FrameHook)();
struct AreaHooks { FrameHook frame = nullptr; };
void SetFrameHook(FrameHook hook);
void SetAreaHooks(const AreaHooks& hooks);
void InstallByAddress(void (*callback)(int));
bool RegisterReturned(FrameHook hook);
void SetTestOnlyHook(FrameHook hook);
void SetNeverCalledQuery(bool (*query)());
void SetPlainValue(int value);
namespace Area
{
    void SetQualifiedCallback(FrameHook callback);
}
]=])
  file(WRITE "${tree}/Runtime/Area/Hooks.cpp" [=[
#include "Runtime/Area/Hooks.h"
void SetFrameHook(FrameHook hook) { s_Frame = hook; }
void SetTestOnlyHook(FrameHook hook) { s_Test = hook; }
void SetNeverCalledQuery(bool (*query)()) { s_Query = query; }
]=])
  file(WRITE "${tree}/Runtime/Application/Startup.cpp" [=[
void Up()
{
    SetFrameHook(&Frame);
    if (ok)
        SetAreaHooks(AreaHooks{});
    table.install = &InstallByAddress;
    Area::SetQualifiedCallback(nullptr);
}
bool Again() { return RegisterReturned(&Frame); }
]=])
  file(WRITE "${tree}/Runtime/Area/Tests/HooksTests.cpp" "TEST(Area, Hook) { SetTestOnlyHook(&Seen); SetNeverCalledQuery(nullptr); }\n")
  vz_installers_uncalled("${tree}" uncalled)
  set(expected
    "Runtime/Area/Hooks.h|8|SetTestOnlyHook"
    "Runtime/Area/Hooks.h|9|SetNeverCalledQuery")
  set(failed 0)
  if(NOT uncalled STREQUAL expected)
    string(REPLACE ";" "\n  " shown "${uncalled}")
    string(REPLACE ";" "\n  " wanted "${expected}")
    message(SEND_ERROR "self-test: the planted tree's uncalled installers are\n  ${shown}\nnot\n  ${wanted}")
    set(failed 1)
  endif()
  set(reviewed
    "Runtime/Area/Hooks.h|SetTestOnlyHook|reason"
    "Runtime/Area/Hooks.h|SetFrameHook|stale"
    "Runtime/Area/Gone.h|SetGone|stale")
  message(STATUS "self-test: the three faults below must be reported")
  vz_installers_compare("${uncalled}" "${reviewed}" STATUS faults)
  if(NOT faults EQUAL 3)
    message(SEND_ERROR "self-test: ${faults} fault(s) reported for the planted list, not 3")
    set(failed 1)
  endif()
  file(REMOVE_RECURSE "${tree}")
  if(failed)
    message(FATAL_ERROR "uncalled installers: self-test failed")
  endif()
  message(STATUS "uncalled installers: self-test passed")
endfunction()

if(VZ_SELF_TEST)
  vz_self_test()
  return()
endif()

vz_installers_uncalled("${VZ_SOURCE_DIR}" uncalled)
if(VZ_LIST)
  foreach(u IN LISTS uncalled)
    string(REPLACE "|" ";" parts "${u}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 name)
    set(reason "(not listed)")
    foreach(r IN LISTS VZ_UNCALLED_INSTALLERS_REVIEWED)
      string(REPLACE "|" ";" rp "${r}")
      list(GET rp 0 rf)
      list(GET rp 1 rn)
      list(GET rp 2 rr)
      if(rf STREQUAL file AND rn STREQUAL name)
        set(reason "${rr}")
      endif()
    endforeach()
    message(STATUS "${file}:${line}: ${name}: ${reason}")
  endforeach()
endif()
vz_installers_compare("${uncalled}" "${VZ_UNCALLED_INSTALLERS_REVIEWED}" SEND_ERROR faults)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} uncalled installer fault(s) (cmake/CheckUncalledInstallers.cmake)")
endif()
list(LENGTH uncalled count)
message(STATUS "uncalled installers: ${count} installer(s) uncalled, each listed with its reason")
