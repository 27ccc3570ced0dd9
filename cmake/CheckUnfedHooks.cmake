# Lists the game's hook members that nothing in the running program sets.
#
# A hook is a data member of type mrt::Function (written out or through a
# `using X = mrt::Function<...>` alias) declared in the game's sources. A
# hook is fed when some source outside the tests assigns it:
#
#   owner->onDone = [this] { ... };      owner.Pick = &Choose;      Pick += f;
#
# or when its declaration gives it a body. Assigning nullptr or {} clears a
# hook and feeds nothing. Sources read for assignments: game/, tools/,
# PlatformDependent/ and Classes/ (the managed layers below the game cannot
# name its members); Tests/ folders, bench/ and fuzz/ are not read.
#
# Names are matched as words, not per class: a hook that shares its name
# with a fed member elsewhere counts as fed. The check leans lenient there
# and strict everywhere else.
#
# Every hook nothing feeds must be on the reviewed list below with the reason
# it stays unfed; an unfed hook that is not on it fails the check, and so
# does a listed hook that is fed now or no longer declared (the list stays
# true).
#
#   cmake -DVZ_SOURCE_DIR=<tree> -P cmake/CheckUnfedHooks.cmake
#   cmake -DVZ_SOURCE_DIR=<tree> -DVZ_LIST=ON -P cmake/CheckUnfedHooks.cmake
#   cmake -DVZ_SELF_TEST=ON -P cmake/CheckUnfedHooks.cmake
#
# The first form checks the tree; the second prints every unfed hook (listed
# or not) with its place; the self-test runs the reading on a small planted
# tree.

cmake_minimum_required(VERSION 3.25)

if(NOT VZ_SOURCE_DIR)
  get_filename_component(VZ_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
else()
  # A folder given relative to where the check is run from.
  get_filename_component(VZ_SOURCE_DIR "${VZ_SOURCE_DIR}" ABSOLUTE)
endif()

# "<declaring file>|<member>|<reason>" (no semicolon in a reason): hooks left
# unfed on purpose. A test
# seam is a hook whose unset answer is the running game's own; the game needs
# no other.
set(VZ_UNFED_HOOKS_REVIEWED
  # Test seams: unset, the running game's answer.
  "game/events/EventDefinitions.h|RandomSource|test seam: unset, the events draw from the company's own generator"
  "game/flow/GameFlowStates.h|PresentationSuppressed|test seam: unset, the application root answers (this build always presents)"
  "game/model/data/ExperienceLevels.h|itemExperienceByKey|test seam: unset, the development configuration the container injects gives the item's experience"
  "game/flow/AppRoot.h|EndPlayer|test seam: unset, a failed start-up quits the engine with its status"
  "game/services/social/AchievementManager.h|delayed|test seam: unset, the sync runs through the root behaviour's delayed call"
  "game/ui/GameUiController.h|AnalysisItem|test seam: unset, the analysis takes the staff action or research item the settings name (GameConfig.AnalysisResearchItem)"
  "game/ui/charts/GameCard.h|isLargeScreen|test seam: unset, the root's large-screen answer"
  "game/ui/panels/ContinuePanel.h|setUpGame|test seam: unset, the root loads the game data and sets the game up itself"
  "game/ui/panels/MainScreenDebugPanel.h|closeCommandMenu|test seam: unset, the main screen that the root's panels hold closes its menu"
  # No source: nothing in the game gives these a body.
  "game/flow/PanelServices.h|AfterLoad|no source: the director runs the panel host's after-load callback once a game is restored, but nothing in the game gives it one"
  "game/flow/AppRoot.h|afterHeadlessStartup|no source: the start-up panel's continuation: a root that continues its own start-up has no panel to go on to"
  "game/model/staff/TrainingCatalog.h|customAction|no source: a training may replace its step's skill gains, but no training of the game does"
  "game/model/staff/TrainingCatalog.h|completionAction|no source: a training may act when it is finished, but no training of the game names an action"
  "game/ui/widgets/BoothView.h|featuredIcon|no source: the director holds no record of a featured booth icon: the booth shows its platforms' and games' icons"
  "game/ui/panels/FinalScorePanel.h|specialEntryOn|no source: no record of the game holds the progress record's special-entry flag: unset the final score's second achievement reads false"
  "game/ui/panels/ReleaseAwards.h|specialEntryOn|no source: no record of the game holds the progress record's special-entry flag: unset the release report leaves its special entry out"
)

# Texts are read with their semicolons and brackets standing in for
# themselves, so that a CMake list can hold their lines.
macro(vz_hooks_read path var)
  file(READ "${path}" ${var})
  string(REPLACE ";" "@semicolon@" ${var} "${${var}}")
  string(REPLACE "[" "@open@" ${var} "${${var}}")
  string(REPLACE "]" "@close@" ${var} "${${var}}")
  string(REPLACE "\\" "@backslash@" ${var} "${${var}}")
endmacro()

# Appends to <list_var> the first group of <replace> for every match of
# <pattern> in one text, each word once.
function(vz_hooks_words content pattern replace list_var)
  set(words ${${list_var}})
  string(REGEX MATCHALL "${pattern}" found "${content}")
  foreach(f IN LISTS found)
    string(REGEX REPLACE "${replace}" "\\1" word "${f}")
    list(APPEND words "${word}")
  endforeach()
  list(REMOVE_DUPLICATES words)
  set(${list_var} ${words} PARENT_SCOPE)
endfunction()

# Appends to <aliases_var> the names that one text defines as mrt::Function
# aliases.
function(vz_hooks_aliases content aliases_var)
  set(aliases ${${aliases_var}})
  vz_hooks_words("${content}" "using[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*(mrt::)?Function<"
                 "^using[ \t]+([A-Za-z_][A-Za-z0-9_]*).*$" aliases)
  set(${aliases_var} ${aliases} PARENT_SCOPE)
endfunction()

# Sets <out> to "<line>|<member>|<initialiser>" for each hook member one
# header declares. Members are lines of their own: optional `static` or
# `mutable`, the type, the name, then `;`, `= ...;` or `{...};`. Only headers
# are read for members: a source file's lines of that form are locals.
function(vz_hooks_declared content aliases out)
  set(types "(mrt::)?Function<.*>")
  if(aliases)
    list(JOIN aliases "|" alt)
    set(types "${types}|([A-Za-z_][A-Za-z0-9_]*::)*(${alt})")
  endif()
  string(REPLACE "\n" ";" lines "${content}")
  set(result "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "Function|[A-Z]")
      continue()
    endif()
    if(line MATCHES "^[ \t]*((static|mutable|inline)[ \t]+)*(${types})[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*(=[^@]*|{.*})?@semicolon@[ \t]*(//.*)?$")
      # The name is the last word before the initialiser or the semicolon.
      string(REGEX REPLACE "[ \t]*(=[^@]*|{.*})?@semicolon@[ \t]*(//.*)?$" "" head "${line}")
      string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*$" name "${head}")
      string(LENGTH "${head}" head_length)
      string(SUBSTRING "${line}" ${head_length} -1 tail)
      string(REGEX REPLACE "@semicolon@.*$" "" init "${tail}")
      string(STRIP "${init}" init)
      if(init MATCHES "^=(.*)$")
        string(STRIP "${CMAKE_MATCH_1}" init)
      endif()
      # A type name alone (an alias's own line of a nested template) is no member.
      if(NOT name STREQUAL "" AND NOT name MATCHES "^(const|return|override|final)$")
        list(APPEND result "${number}|${name}|${init}")
      endif()
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# True when an initialiser or a right-hand side feeds nothing.
function(vz_hooks_clears value out)
  string(STRIP "${value}" value)
  if(value MATCHES "^(nullptr|\\{[ \t]*\\}|\\{[ \t]*nullptr[ \t]*\\}|NULL|0|)$")
    set(${out} 1 PARENT_SCOPE)
  else()
    set(${out} 0 PARENT_SCOPE)
  endif()
endfunction()

# Appends to <names_var> every word that one text assigns something other
# than a clearing value: `name = value`, `name += value` (one of a chain too)
# and a constructor's `: name([...] ...)`, `, name(std::move(...))` or
# `, name(&F)`.
function(vz_hooks_assigned content names_var)
  set(names ${${names_var}})
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t]*\\+?=[ \t]*(nullptr|{[ \t]*}|[^= \t\n])" found "${content}")
  foreach(f IN LISTS found)
    if(NOT f MATCHES "=[ \t]*(nullptr|{[ \t]*})$")
      string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${f}")
      list(APPEND names "${name}")
    endif()
  endforeach()
  vz_hooks_words("${content}" "[:,][ \t\n]*[A-Za-z_][A-Za-z0-9_]*[ \t]*[({][ \t]*(@open@|std::move|&)"
                 "^[:,][ \t\n]*([A-Za-z_][A-Za-z0-9_]*).*$" names)
  set(${names_var} ${names} PARENT_SCOPE)
endfunction()

# Sets <out> to "<file>|<line>|<member>" for every hook of the tree under
# <root> that nothing outside the tests feeds.
function(vz_hooks_unfed root out)
  set(declaring "")
  foreach(ext h hpp inc)
    file(GLOB_RECURSE found RELATIVE "${root}" "${root}/game/*.${ext}")
    list(APPEND declaring ${found})
  endforeach()
  list(FILTER declaring EXCLUDE REGEX "(^|/)Tests/")
  list(SORT declaring)
  set(reading "")
  foreach(dir game tools PlatformDependent Classes)
    foreach(ext h hpp cpp cc inc mm)
      file(GLOB_RECURSE found RELATIVE "${root}" "${root}/${dir}/*.${ext}")
      list(APPEND reading ${found})
    endforeach()
  endforeach()
  list(FILTER reading EXCLUDE REGEX "(^|/)Tests/")

  set(aliases "")
  foreach(src IN LISTS declaring)
    vz_hooks_read("${root}/${src}" content)
    if(content MATCHES "Function<")
      vz_hooks_aliases("${content}" aliases)
    endif()
  endforeach()

  set(assigned "")
  set(hooks "")
  foreach(src IN LISTS reading)
    vz_hooks_read("${root}/${src}" content)
    vz_hooks_assigned("${content}" assigned)
    if(src MATCHES "^game/.*\\.(h|hpp|inc)$")
      vz_hooks_declared("${content}" "${aliases}" declared)
      foreach(d IN LISTS declared)
        string(REPLACE "|" ";" parts "${d}")
        list(GET parts 0 line)
        list(GET parts 1 name)
        list(LENGTH parts n)
        set(init "")
        if(n GREATER 2)
          list(GET parts 2 init)
        endif()
        vz_hooks_clears("${init}" clears)
        if(clears)
          list(APPEND hooks "${src}|${line}|${name}")
        else()
          list(APPEND assigned "${name}")
        endif()
      endforeach()
    endif()
  endforeach()

  set(result "")
  foreach(h IN LISTS hooks)
    string(REPLACE "|" ";" parts "${h}")
    list(GET parts 2 name)
    list(FIND assigned "${name}" at)
    if(at EQUAL -1)
      list(APPEND result "${h}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Compares the unfed hooks with a reviewed list; reports in the given mode
# (SEND_ERROR, or STATUS in the self-test) and sets <out> to the number of
# faults: unfed hooks not listed, and listed hooks that are fed or gone.
function(vz_hooks_compare unfed reviewed mode out)
  set(faults 0)
  set(listed_keys "")
  foreach(r IN LISTS reviewed)
    string(REPLACE "|" ";" parts "${r}")
    list(GET parts 0 file)
    list(GET parts 1 name)
    list(APPEND listed_keys "${file}|${name}")
  endforeach()
  set(unfed_keys "")
  foreach(u IN LISTS unfed)
    string(REPLACE "|" ";" parts "${u}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 name)
    list(APPEND unfed_keys "${file}|${name}")
    list(FIND listed_keys "${file}|${name}" at)
    if(at EQUAL -1)
      message(${mode} "${file}:${line}: hook ${name} is assigned only by tests (or not at all): feed it from the game, or list it with its reason in cmake/CheckUnfedHooks.cmake")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  foreach(k IN LISTS listed_keys)
    list(FIND unfed_keys "${k}" at)
    if(at EQUAL -1)
      message(${mode} "${k}: listed as unfed, but the game feeds it now or it is gone: take it off the list")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  set(${out} ${faults} PARENT_SCOPE)
endfunction()

function(vz_self_test)
  set(tree "${CMAKE_CURRENT_BINARY_DIR}/unfed-hooks-self-test")
  file(REMOVE_RECURSE "${tree}")
  # One header with hooks fed in every way the check knows, and the ones it
  # must report: set only by a test, only cleared, never named again.
  file(WRITE "${tree}/game/flow/Panel.h" [=[
#pragma once
namespace Game
{
    class Panel
    {
    public:
        using Picker = mrt::Function<int(mrt::Ref<Item>)>;
        using Done = mrt::Function<void()>;
        mrt::Function<void()> fedByArrow;
        mrt::Function<void(mrt::Ref<mrt::List<int>>)> fedByDot = nullptr;
        Picker fedByPlus;
        static Done fedInOwnClass;

        mrt::Function<bool()> fedByDefault = [] { return true; }; // [always]
        Game::Panel::Picker fedInDriver{};
        mrt::Function<void()> setByTestOnly;
        Done clearedOnly;
        mrt::Function<int(int, int)> neverNamed; // a comment; with [brackets]
        Picker comparedOnly;
        Done fedInChain;
        Done fedByInitList;
        Picker calledOnly;
        void Run(Done after);
        Done MakeDone() const;
    };
}
]=])
  file(WRITE "${tree}/game/flow/Panel.cpp" [=[
#include "game/flow/Panel.h"
namespace Game
{
    Panel::Done Panel::fedInOwnClass;
    Panel::Panel() : fedByInitList([this] { Run(nullptr); }) {}
    void Wire(Panel* p, Panel& q)
    {
        p->fedByArrow = [p] { p->Run(nullptr); };
        q.fedByDot = &Fill;
        q.fedByPlus += Pick;
        Panel::fedInOwnClass= [] {};
        q.clearedOnly = nullptr;
        if (q.comparedOnly == nullptr) {}
        q.fedByArrow = q.fedInChain = Pick;
        Use(q, q.calledOnly(nullptr));
        Done local;
        mrt::Function<void()> alsoLocal = nullptr;
    }
}
]=])
  file(WRITE "${tree}/tools/HeadlessDriver/Driver.cpp" "void Drive(Game::Panel& p) { p.fedInDriver = Choose; }\n")
  file(WRITE "${tree}/game/flow/Tests/PanelTests.cpp" "TEST(Panel, Hook) { Panel p; p.setByTestOnly = [] {}; p.neverNamed = Add; }\n")
  vz_hooks_unfed("${tree}" unfed)
  set(expected
    "game/flow/Panel.h|16|setByTestOnly"
    "game/flow/Panel.h|17|clearedOnly"
    "game/flow/Panel.h|18|neverNamed"
    "game/flow/Panel.h|19|comparedOnly"
    "game/flow/Panel.h|22|calledOnly")
  set(failed 0)
  if(NOT unfed STREQUAL expected)
    string(REPLACE ";" "\n  " shown "${unfed}")
    string(REPLACE ";" "\n  " wanted "${expected}")
    message(SEND_ERROR "self-test: the planted tree's unfed hooks are\n  ${shown}\nnot\n  ${wanted}")
    set(failed 1)
  endif()
  # The comparison: a listed unfed hook passes, an unlisted one and a listed
  # hook that is fed (or gone) are faults.
  set(reviewed
    "game/flow/Panel.h|setByTestOnly|reason"
    "game/flow/Panel.h|clearedOnly|reason"
    "game/flow/Panel.h|neverNamed|reason"
    "game/flow/Panel.h|calledOnly|reason"
    "game/flow/Panel.h|fedByArrow|stale"
    "game/flow/Gone.h|gone|stale")
  message(STATUS "self-test: the three faults below must be reported")
  vz_hooks_compare("${unfed}" "${reviewed}" STATUS faults)
  if(NOT faults EQUAL 3)
    message(SEND_ERROR "self-test: ${faults} fault(s) reported for the planted list, not 3")
    set(failed 1)
  endif()
  file(REMOVE_RECURSE "${tree}")
  if(failed)
    message(FATAL_ERROR "unfed hooks: self-test failed")
  endif()
  message(STATUS "unfed hooks: self-test passed")
endfunction()

if(VZ_SELF_TEST)
  vz_self_test()
  return()
endif()

vz_hooks_unfed("${VZ_SOURCE_DIR}" unfed)
if(VZ_LIST)
  foreach(u IN LISTS unfed)
    string(REPLACE "|" ";" parts "${u}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 name)
    set(reason "(not listed)")
    foreach(r IN LISTS VZ_UNFED_HOOKS_REVIEWED)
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
vz_hooks_compare("${unfed}" "${VZ_UNFED_HOOKS_REVIEWED}" SEND_ERROR faults)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} unfed hook fault(s) (cmake/CheckUnfedHooks.cmake)")
endif()
list(LENGTH unfed count)
message(STATUS "unfed hooks: ${count} hook(s) unfed, each listed with its reason")
