# Refuses a call that points up the layer, folder and area tables of the
# include check (cmake/CheckIncludeLayers.cmake), read from the objects the
# layer libraries are linked from. The include check sees the headers; this
# sees the calls, which a declaration written by hand, a list included from
# below or a class whose methods are defined in an area above its header
# hides from it.
#
# Every undefined symbol of an object that only objects of other places
# define is a call between places; it points up when the object's source
# may not include a file of any place that defines it. A place is an area
# (the first two folders of a source: game/model, Runtime/Math,
# Platform/AppShell), the files directly under a top folder (the module
# table: Modules/*), or one of the files the include rules name on their
# own (the start-up table, the player's entry).
#
# An object is of one source (<object folder>/<source>.o) or of a batch
# (Unity/unity_N_cxx.cxx.o), whose batch file names the sources it holds.
# A batch's places are all of its sources' places: a call inside the batch
# is not seen, its call is refused only when none of its places may make it,
# and its definitions count for each of them, so a batch across a boundary
# is checked less closely.
#
#   cmake -DVZ_SOURCE_DIR=<tree> -DVZ_OBJECT_LISTS=<file>[,<file>...]
#         [-DVZ_OBJECT_DIRS=<folder>[,<folder>...]] [-DVZ_PLANTED=ON]
#         [-DVZ_QUIET=ON] -P cmake/CheckLinkLayers.cmake
#
# VZ_OBJECT_LISTS are files that list the objects a layer library links,
# one a line (the build writes CMakeFiles/<layer>.objects); VZ_OBJECT_DIRS
# take every object of object folders (CMakeFiles/<layer>.dir) instead.
# Both are comma-separated. The build checks each library as it links (the calls
# inside it: the link of a shared layer already refuses a call into a layer
# above); CTest checks all of them at once. A planted tree (the self-test,
# cmake/LinkLayersSelfTest.cmake) keeps the tables but does not ask that every
# row be used. The check prints the calls let through, by circle (the pair
# of places; not with VZ_QUIET, the build's form), and each refused call; it
# fails when any call is refused.

cmake_minimum_required(VERSION 3.25)

set(VZ_RULES_ONLY ON)
include("${CMAKE_CURRENT_LIST_DIR}/CheckIncludeLayers.cmake")

# Calls up that are known and reasoned, each a circle between two places:
# "<calling sources>|<defining sources>|<symbols>|<reason>". The sources are
# space-separated files or folders (ending in /) of the tree; the symbols a
# regular expression over the demangled name (empty: any). A call up matches
# a row when its caller and one of its definers match and its name does. A
# row that no call needs any more is an error in a build whose files compile
# on their own, so the table cannot go stale (a batched build may resolve a
# row's calls inside a batch). (No ";" in a row: CMake would split it.)
#
# An include let through by the include check's exceptions is a call let
# through too: the including file (any file, for an included header, whose
# inline code compiles into every file that includes it) may call what the
# included header's own source file defines.
set(VZ_CALL_EXCEPTIONS
  # The start-up table runs the module table's passes as its own steps: the
  # module table is the one place that lists the modules.
  "Runtime/Application/EngineStartup.cpp|Modules/ModuleTable.cpp|^RegisterModuleTypes\\(\\)$|the start-up's type registration pass over the module rows"
  "Runtime/Application/EngineStartup.cpp|Modules/ModuleTable.cpp|^RegisterStaticModules\\(\\)$|the start-up's module life cycles, handed to the engine's module list"
  "Runtime/Application/EngineStartup.cpp|Modules/ModuleTable.cpp|^InstallModuleHooks\\(\\)$|the start-up's hook step over the module rows"
  "Runtime/Application/EngineStartup.cpp|Modules/ModuleTable.cpp|^RemoveModuleHooks\\(\\)$|its removal at the final shut-down"
  "Runtime/Application/EngineStartup.cpp|Modules/ModuleTable.cpp|^CreateModuleObjects\\(\\)$|the rows' process-wide objects, made by the start-up after the graphics"
  "Runtime/Application/EngineStartup.cpp|Modules/ModuleTable.cpp|^DestroyModuleObjects\\(\\)$|and destroyed at the engine's clean-up"
  # Circles below: what would remove each is said with it.
  "Runtime/Scripting/InternalCallRegistry.cpp|Runtime/|^[A-Za-z0-9_]+Bindings::|the registry declares every binding of the core module's internal-call lists and takes its address, while each binding is defined in the area it binds (Export, GfxDevice, Graphics, Misc): registering the lists from an area above them all (as the modules register their own lists) removes it"
  "Runtime/GfxDevice/ManagedTempMemStatics.cpp|Runtime/Mono/ManagedTempMemScope.cpp|^(ConstructManagedTempMemPool|TeardownManagedTempMemPool)\\(|the scratch pool's holder is made with the device's statics, but the pool's blocks are the managed scope's, which gives their constructor and teardown: the holder beside the scope in Runtime/Mono, or the scope handing the two functions to the holder as it starts, removes it"
  "PlatformDependent/|Classes/||the platform layer calls the application shell through declarations it owns (the shell sits above it and implements them): the shell handing the platform layer a table of its calls at start-up, as the player hands the engine its platform table, removes it"
  "game/|game/flow/UiFacade.cpp|^(Game::IViewRegistry::|(typeinfo|vtable) for Game::IViewRegistry$)|the office's view registry is declared in game/model/staff, but its one out-of-line method (the facade it hands out), and with it its type information, is defined in game/flow: that method defined beside the declaration, or made inline, removes it"
)

# The objects, from the lists (those a library links: an object whose
# source has gone stays in its folder) or from whole folders.
set(object_files "")
string(REPLACE "," ";" object_lists "${VZ_OBJECT_LISTS}")
foreach(f IN LISTS object_lists)
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "CheckLinkLayers: no object list ${f}")
  endif()
  file(STRINGS "${f}" listed)
  foreach(object IN LISTS listed)
    if(NOT EXISTS "${object}")
      message(FATAL_ERROR "CheckLinkLayers: ${object} is not built (build the layer libraries first)")
    endif()
  endforeach()
  list(APPEND object_files ${listed})
endforeach()
string(REPLACE "," ";" object_dirs "${VZ_OBJECT_DIRS}")
foreach(dir IN LISTS object_dirs)
  get_filename_component(dir "${dir}" ABSOLUTE)
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "CheckLinkLayers: no object folder ${dir}")
  endif()
  file(GLOB_RECURSE objects "${dir}/*.o")
  list(APPEND object_files ${objects})
endforeach()
list(LENGTH object_files found_count)
if(found_count EQUAL 0)
  message(FATAL_ERROR "CheckLinkLayers: no objects in VZ_OBJECT_LISTS or VZ_OBJECT_DIRS")
endif()

# The place of a source (relative to the tree): a file the include rules
# name on their own, else its first two folders, else its top folder.
function(vz_place_of src out)
  if(src STREQUAL VZ_MODULE_TABLE_CALLER OR src STREQUAL VZ_PLAYER_ENTRY)
    set(place "${src}")
  elseif(src MATCHES "^([^/]+/[^/]+)/")
    set(place "${CMAKE_MATCH_1}")
  elseif(src MATCHES "^([^/]+)/")
    set(place "${CMAKE_MATCH_1}")
  else()
    set(place "")
  endif()
  set(${out} "${place}" PARENT_SCOPE)
endfunction()

# A path that the include rules judge as they would any file of the place.
function(vz_place_path place out)
  if(place STREQUAL VZ_MODULE_TABLE_CALLER OR place STREQUAL VZ_PLAYER_ENTRY)
    set(${out} "${place}" PARENT_SCOPE)
  else()
    set(${out} "${place}/-" PARENT_SCOPE)
  endif()
endfunction()

# The fields of a row of VZ_CALL_EXCEPTIONS (its symbols' expression may
# hold "|" itself).
function(vz_call_row row out_callers out_definers out_symbols)
  if(NOT row MATCHES "^([^|]*)\\|([^|]*)\\|(.*)\\|([^|]*)$")
    message(FATAL_ERROR "CheckLinkLayers: a row is not \"<callers>|<definers>|<symbols>|<reason>\": ${row}")
  endif()
  set(${out_callers} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${out_definers} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${out_symbols} "${CMAKE_MATCH_3}" PARENT_SCOPE)
endfunction()

# Whether a source matches a space-separated list of files and folders.
function(vz_source_matches src patterns out)
  set(result OFF)
  string(REPLACE " " ";" patterns "${patterns}")
  foreach(p IN LISTS patterns)
    if(p MATCHES "/$")
      string(LENGTH "${p}" n)
      string(SUBSTRING "${src}" 0 ${n} head)
      if(head STREQUAL p)
        set(result ON)
      endif()
    elseif(src STREQUAL p)
      set(result ON)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The objects, with their places and sources.
set(work "${CMAKE_CURRENT_BINARY_DIR}/link-layers-work")
string(RANDOM LENGTH 8 salt)
set(work "${work}-${salt}")
file(MAKE_DIRECTORY "${work}")
set(table "")
set(object_count 0)
set(single_sources "")
set(read_batches OFF)
foreach(object IN LISTS object_files)
  # <layer's object folder>/<source>.o, or .../Unity/<batch>.o
  if(NOT object MATCHES "^(.*/[^/]+\\.dir)/(.+)$")
    message(FATAL_ERROR "CheckLinkLayers: ${object} is not in an object folder (<target>.dir)")
  endif()
  set(dir "${CMAKE_MATCH_1}")
  # (CMake names a library's objects <folder>/./<source>.o in its lists.)
  string(REGEX REPLACE "^(\\./)+" "" rel "${CMAKE_MATCH_2}")
  set(sources "")
  if(rel MATCHES "^Unity/(.*)\\.o$")
    set(read_batches ON)
    set(batch "${dir}/Unity/${CMAKE_MATCH_1}")
    if(NOT EXISTS "${batch}")
      message(FATAL_ERROR "CheckLinkLayers: ${rel} has no batch file ${batch}")
    endif()
    file(STRINGS "${batch}" lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      if(line MATCHES "^#include \"([^\"]+)\"")
        file(RELATIVE_PATH s "${VZ_SOURCE_DIR}" "${CMAKE_MATCH_1}")
        list(APPEND sources "${s}")
      endif()
    endforeach()
  else()
    string(REGEX REPLACE "\\.o$" "" s "${rel}")
    list(APPEND sources "${s}")
  endif()
  set(places "")
  set(ours "")
  foreach(s IN LISTS sources)
    vz_layer_of("${s}" l)
    if(l_RANK LESS 0)
      continue()
    endif()
    vz_place_of("${s}" place)
    list(APPEND places "${place}")
    list(APPEND ours "${s}")
  endforeach()
  if(NOT places)
    continue()
  endif()
  list(REMOVE_DUPLICATES places)
  # Only a source compiled on its own shows every call it makes.
  list(LENGTH sources n)
  if(n EQUAL 1)
    list(APPEND single_sources ${ours})
  endif()
  list(JOIN places "," places)
  list(JOIN ours "," ours)
  string(APPEND table "${object}\t${places}\t${ours}\n")
  math(EXPR object_count "${object_count} + 1")
endforeach()
if(object_count EQUAL 0)
  # A layer outside the tables (the native plug-ins) has nothing to check.
  message(STATUS "link layers: none of the ${found_count} objects lies in the layer tables")
  file(REMOVE_RECURSE "${work}")
  return()
endif()
file(WRITE "${work}/objects.tsv" "${table}")

# The global operator new and delete are the program's, whoever defines them.
file(READ "${CMAKE_CURRENT_LIST_DIR}/PreemptibleSymbols.list" preemptible)
string(REGEX MATCHALL "_Z[A-Za-z0-9_]+" preemptible "${preemptible}")
list(JOIN preemptible "\n" preemptible)
file(WRITE "${work}/preemptible.txt" "${preemptible}\n")

set(helper "${CMAKE_CURRENT_LIST_DIR}/link-calls.sh")
execute_process(COMMAND bash "${helper}" join "${work}/objects.tsv" "${work}/records.tsv" "${work}/pairs.tsv"
                        "${work}/preemptible.txt"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckLinkLayers: reading the objects' symbols failed:\n${errors}")
endif()

# The include rules' verdict on each pair of places that calls are made
# between; a refused pair keeps its reason.
file(STRINGS "${work}/pairs.tsv" pairs)
set(allowed "")
foreach(pair IN LISTS pairs)
  string(REPLACE "\t" ";" parts "${pair}")
  list(GET parts 0 caller)
  list(GET parts 1 definer)
  vz_place_path("${caller}" from)
  vz_place_path("${definer}" to)
  vz_include_verdict("${from}" "${to}" verdict)
  if(verdict)
    set("why_${caller}+${definer}" "${verdict}")
  else()
    string(APPEND allowed "${caller}\t${definer}\n")
  endif()
endforeach()
file(WRITE "${work}/allowed.tsv" "${allowed}")
execute_process(COMMAND bash "${helper}" refused "${work}/objects.tsv" "${work}/records.tsv" "${work}/allowed.tsv" "${work}/refused.tsv"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckLinkLayers: sorting the calls failed:\n${errors}")
endif()
file(STRINGS "${work}/refused.tsv" calls)
file(REMOVE_RECURSE "${work}")

# The include exceptions as calls: "<including file or empty>|<source stem>|<row>".
set(include_rows "")
foreach(e IN LISTS VZ_LAYER_EXCEPTIONS)
  string(REPLACE "|" ";" parts "${e}")
  list(GET parts 0 ef)
  list(GET parts 1 et)
  string(REGEX REPLACE "\\.[^./]+$" "" stem "${et}")
  if(ef MATCHES "\\.(h|hpp|inc|inl)$")
    set(ef "")
  endif()
  list(APPEND include_rows "${ef}|${stem}")
endforeach()

set(refused 0)
set(used "")
set(circles "")
foreach(call IN LISTS calls)
  string(REPLACE "\t" ";" parts "${call}")
  list(GET parts 0 callers)
  list(GET parts 1 definers)
  list(GET parts 2 name)
  string(REPLACE "," ";" callers "${callers}")
  string(REPLACE "," ";" definers "${definers}")
  set(through "")
  set(c0 "")
  set(d0 "")
  foreach(row IN LISTS VZ_CALL_EXCEPTIONS)
    vz_call_row("${row}" rc rd rs)
    if(rs AND NOT name MATCHES "${rs}")
      continue()
    endif()
    set(caller_ok "")
    foreach(c IN LISTS callers)
      vz_source_matches("${c}" "${rc}" m)
      if(m)
        set(caller_ok "${c}")
      endif()
    endforeach()
    set(definer_ok "")
    foreach(d IN LISTS definers)
      vz_source_matches("${d}" "${rd}" m)
      if(m)
        set(definer_ok "${d}")
      endif()
    endforeach()
    if(caller_ok AND definer_ok)
      set(through "${row}")
      set(c0 "${caller_ok}")
      set(d0 "${definer_ok}")
      break()
    endif()
  endforeach()
  if(NOT through)
    foreach(row IN LISTS include_rows)
      string(REPLACE "|" ";" r "${row}")
      list(GET r 0 ef)
      list(GET r 1 stem)
      if(ef AND NOT ef IN_LIST callers)
        continue()
      endif()
      foreach(d IN LISTS definers)
        string(REGEX REPLACE "\\.[^./]+$" "" dstem "${d}")
        if(dstem STREQUAL stem)
          set(through "include exception ${row}")
          set(d0 "${d}")
          if(ef)
            set(c0 "${ef}")
          else()
            list(GET callers 0 c0)
          endif()
        endif()
      endforeach()
      if(through)
        break()
      endif()
    endforeach()
  endif()
  list(JOIN callers ", " shown_callers)
  list(JOIN definers ", " shown_definers)
  if(NOT through)
    # Every pair of a refused call's places is refused: the first says why.
    list(GET callers 0 c0)
    list(GET definers 0 d0)
  endif()
  vz_place_of("${c0}" cp)
  vz_place_of("${d0}" dp)
  if(through)
    list(APPEND used "${through}")
    set(circle "${cp}+${dp}")
    if(NOT circle IN_LIST circles)
      list(APPEND circles "${circle}")
      set("circle_${circle}" 0)
    endif()
    math(EXPR "circle_${circle}" "${circle_${circle}} + 1")
  else()
    set(why "${why_${cp}+${dp}}")
    message(NOTICE "error: ${shown_callers} calls ${name} (defined in ${shown_definers}), which points up: ${why}")
    math(EXPR refused "${refused} + 1")
  endif()
endforeach()

# The report: the circles the tables let through, and the rows nobody uses.
list(SORT circles)
if(NOT VZ_QUIET)
  foreach(circle IN LISTS circles)
    string(REPLACE "+" " -> " shown "${circle}")
    message(STATUS "  call(s) up let through: ${shown}: ${circle_${circle}}")
  endforeach()
endif()
list(REMOVE_DUPLICATES used)
# In a batched build a call can be resolved inside whichever batch its
# caller and its definition happen to share, and which files share one
# shifts with every file added: a row looks unused there by chance. Rows
# are judged stale only where every file compiles on its own.
if(NOT VZ_PLANTED AND NOT read_batches)
  foreach(row IN LISTS VZ_CALL_EXCEPTIONS)
    if(row IN_LIST used)
      continue()
    endif()
    # A row of sources that this run did not read (another library's), or
    # read only in batches (whose calls inside the batch are not seen), is
    # not stale.
    vz_call_row("${row}" rc rd rs)
    set(applies OFF)
    foreach(s IN LISTS single_sources)
      vz_source_matches("${s}" "${rc}" m)
      if(m)
        set(applies ON)
        break()
      endif()
    endforeach()
    if(applies)
      message(NOTICE "error: call exception ${rc} -> ${rd} (${rs}) is listed but no call needs it any more: remove its row")
      math(EXPR refused "${refused} + 1")
    endif()
  endforeach()
endif()
list(LENGTH calls up_count)
list(LENGTH circles circle_count)
message(STATUS "link layers: ${object_count} objects checked, ${up_count} call(s) up, ${circle_count} circle(s) let through by the tables")
if(refused GREATER 0)
  message(FATAL_ERROR "${refused} call(s) point up the layer or area table (cmake/CheckLinkLayers.cmake)")
endif()
