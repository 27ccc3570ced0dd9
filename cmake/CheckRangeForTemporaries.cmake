# Refuses a range-for over the dereference of a call:
#
#   for (const auto& x : *MakeList())       // refused
#   for (const auto list = MakeList(); const auto& x : *list)   // fine
#
# The call's result is a temporary (an owning mrt::Ref); only the reference
# to the dereferenced object outlives the loop's initialiser, so a list that
# nothing else holds is freed before the first iteration. Holding the result
# in a named local (the init-statement above) keeps it for the whole loop.
# Every C++ source of the tree is read, tests, benchmarks and fuzz targets
# too. Calls that return a reference to storage that outlives the loop are
# allowed, each with its reason, below.
#
#   cmake -DVZ_SOURCE_DIR=<tree> -P cmake/CheckRangeForTemporaries.cmake
#   cmake -DVZ_SELF_TEST=ON -P cmake/CheckRangeForTemporaries.cmake
#
# The self-test runs the rule on a table of made-up lines, so a rule that
# stops refusing is noticed without planting a faulty loop in the tree.

cmake_minimum_required(VERSION 3.25)

if(NOT VZ_SOURCE_DIR)
  get_filename_component(VZ_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
else()
  # A folder given relative to where the check is run from.
  get_filename_component(VZ_SOURCE_DIR "${VZ_SOURCE_DIR}" ABSOLUTE)
endif()

# "<called name>|<reason>": every function of that name in the tree returns
# a reference to storage that outlives the loop, never a fresh reference.
set(VZ_RANGE_FOR_ALLOWED
  "GetAllItems|DevelopmentConfig::GetAllItems returns a reference to the config's own item list"
  "get_AllResearchItems|GameDataRegistry::get_AllResearchItems returns a reference to one of the registry's two item lists"
  "CategoryDisplayOrder|GameDataRegistry::CategoryDisplayOrder returns a reference to a function-local static list"
  "SpecialCompanyNames|CompanyNameLists::SpecialCompanyNames returns a reference to a function-local static list"
  "Table|LanguageFragments::Table returns a reference to the fragments' own table"
  "Required|the save reader's Required returns the reference it is given, after checking it is set"
  "Ensure|the knowledge service's Ensure returns the reference it is given, after filling it when empty"
)

# Sets <out> to the refusal of one line ("" when the line is fine).
function(vz_range_for_verdict line out)
  set(verdict "")
  if(line MATCHES "(^|[^A-Za-z0-9_])for[ \t]*\\((.*)$")
    set(header "${CMAKE_MATCH_2}")
    # Scope operators are not the range-for's colon.
    string(REPLACE "::" "@@" header "${header}")
    # The range expression dereferences something; a call in it is found
    # by an opening parenthesis before any closing one.
    if(header MATCHES ":[ \t]*\\*+[ \t]*([^()]*)\\(")
      set(callee "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "[ \t]+$" "" callee "${callee}")
      # mrt::Ref<T>(...) names the Ref's constructor: a temporary all the same.
      string(REGEX REPLACE "<.*>$" "" callee "${callee}")
      string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*$" callee "${callee}")
      set(allowed 0)
      foreach(row IN LISTS VZ_RANGE_FOR_ALLOWED)
        string(REPLACE "|" ";" parts "${row}")
        list(GET parts 0 name)
        if(callee STREQUAL name)
          set(allowed 1)
        endif()
      endforeach()
      if(NOT allowed)
        set(verdict "range-for over *${callee}(...): the call's result dies before the loop runs; hold it in a named local first")
      endif()
    endif()
  endif()
  set(${out} "${verdict}" PARENT_SCOPE)
endfunction()

# Reports every refused line of one file as a message of the given mode
# (SEND_ERROR, or STATUS in the self-test); sets <out> to their count.
function(vz_range_for_scan path shown_path mode out)
  file(READ "${path}" content)
  # A CMake list splits at semicolons and pairs brackets: both stand in
  # for themselves while the text is cut into lines.
  string(REPLACE ";" "@semicolon@" content "${content}")
  string(REPLACE "[" "@open@" content "${content}")
  string(REPLACE "]" "@close@" content "${content}")
  string(REGEX MATCHALL "[^\n]*for[ \t]*\\([^\n]*:[ \t]*\\*[^\n]*" lines "${content}")
  set(count 0)
  foreach(line IN LISTS lines)
    vz_range_for_verdict("${line}" verdict)
    if(verdict)
      string(STRIP "${line}" shown)
      string(REPLACE "@semicolon@" ";" shown "${shown}")
      string(REPLACE "@open@" "[" shown "${shown}")
      string(REPLACE "@close@" "]" shown "${shown}")
      message(${mode} "${shown_path}: ${shown}\n  ${verdict}")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(vz_self_test)
  # "<line>|<1 when refused>"
  set(cases
    "for (auto& x : *MakeList())|1"
    "    for (const mrt::Ref<Platform>& p : *mrt::Ref<Catalog::Platforms>(Platforms->GetAllPlatforms()))|1"
    "for (const auto& n : *groups->GetAssetNames(numbers))|1"
    "for (const auto& pair : *Localization::get_MissingTable()->entries)|1"
    "for (const mrt::Ref<SlotSummary>& s : *GetSaveSlots()) Use(s)<semicolon>|1"
    "for(auto& x:*Make())|1"
    "for (auto& x : **MakeNested())|1"
    "for (const auto list = MakeList()<semicolon> auto& x : *list)|0"
    "for (const auto items = m_Elements->ToArray()<semicolon> const auto& e : *items)|0"
    "for (const auto items = Hold()<semicolon> const auto& e : *Make())|1"
    "for (auto& x : *m_List) Touch(x)<semicolon>|0"
    "for (auto& x : **list)|0"
    "for (const auto& f : *rows[keep - 1])|0"
    "for (auto& x : MakeVector())|0"
    "for (int i = 0<semicolon> i < Count()<semicolon> ++i)|0"
    "for (const std::string& s : Names::All())|0"
    "for (const auto& item : *d.DesignConfig->GetAllItems())|0"
    "for (ResearchCategory c : *Game::ResearchRegistry::CategoryDisplayOrder())|0"
    "for (const auto& e : *Ensure(store->*list))|0"
    "transform(*Make())<semicolon>|0"
  )
  set(failed 0)
  foreach(c IN LISTS cases)
    string(REPLACE "<semicolon>" ";" c "${c}")
    string(FIND "${c}" "|" bar REVERSE)
    string(SUBSTRING "${c}" 0 ${bar} line)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${c}" ${after} -1 refused)
    vz_range_for_verdict("${line}" verdict)
    if(verdict AND refused EQUAL 0)
      message(SEND_ERROR "self-test: \"${line}\" refused (${verdict}) but is fine")
      set(failed 1)
    elseif(NOT verdict AND refused EQUAL 1)
      message(SEND_ERROR "self-test: \"${line}\" allowed but ranges over a temporary")
      set(failed 1)
    endif()
  endforeach()
  # A planted file goes through the same reading as the tree's files: one
  # faulty loop among fine ones, behind a line with brackets and semicolons.
  set(planted "${CMAKE_CURRENT_BINARY_DIR}/range-for-self-test.cpp")
  file(WRITE "${planted}" "int a[2] = {1, 2}; // [\nvoid F()\n{\n    for (const auto list = MakeList(); auto& x : *list) {}\n    for (auto& x : *MakeList())\n        Use(x);\n}\n")
  message(STATUS "self-test: the planted loop below must be refused")
  vz_range_for_scan("${planted}" "planted file" STATUS count)
  file(REMOVE "${planted}")
  if(NOT count EQUAL 1)
    message(SEND_ERROR "self-test: the planted file has ${count} refused loop(s), not 1")
    set(failed 1)
  endif()
  if(failed)
    message(FATAL_ERROR "range-for temporaries: self-test failed")
  endif()
  message(STATUS "range-for temporaries: self-test passed")
endfunction()

if(VZ_SELF_TEST)
  vz_self_test()
  return()
endif()

set(globs "")
foreach(dir Platform Runtime Modules PlatformDependent Classes managed game tools testing bench fuzz)
  list(APPEND globs "${VZ_SOURCE_DIR}/${dir}/*")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${VZ_SOURCE_DIR}" ${globs})
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|c|cc|cpp|cxx|inc|inl|mm)$")

set(refused 0)
foreach(src IN LISTS sources)
  vz_range_for_scan("${VZ_SOURCE_DIR}/${src}" "${src}" SEND_ERROR count)
  math(EXPR refused "${refused} + ${count}")
endforeach()

if(refused GREATER 0)
  message(FATAL_ERROR "${refused} range-for loop(s) over a temporary (cmake/CheckRangeForTemporaries.cmake)")
endif()
list(LENGTH sources count)
message(STATUS "range-for temporaries: ${count} files checked, none ranges over a temporary")
