# The link direction check's self-test: small object trees compiled here,
# each with a call planted in it, checked as the build checks a library.
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DWORK=... -P LinkLayersSelfTest.cmake
#
# A case is "<name>|<expected message, empty: the check passes>|<file>|...",
# and a file "<layer> <object> [batch <source>...] [calls <name>...]
# [defines <name>...] [weak <name>...]": the object (under the layer's object
# folder) calls and defines functions of no arguments; a batch object's
# batch file names the sources it holds. The tree's rows of the call table
# are the real ones; a planted tree does not ask that every row be used,
# unless a case holds the word "every-row-used".
cmake_minimum_required(VERSION 3.25)

set(cases
  # Up an area table, and up the native folders.
  "ModelCallsFlow|game/model/company/Planted.cpp calls PlantedStep\\(\\) \\(defined in game/flow/Planted.cpp\\), which points up: area game/model is below game/flow|vz_game game/model/company/Planted.cpp calls PlantedStep|vz_game game/flow/Planted.cpp defines PlantedStep"
  "EngineCallsModule|Runtime/Input/Planted.cpp calls PlantedGuiCall\\(\\) \\(defined in Modules/IMGUI/Planted.cpp\\), which points up: native folder Runtime is below Modules|vz_engine Runtime/Input/Planted.cpp calls PlantedGuiCall|vz_engine Modules/IMGUI/Planted.cpp defines PlantedGuiCall"
  # Across libraries (CTest's run reads them all): a layer below the tools.
  "GameCallsTools|game/flow/Planted.cpp calls PlantedTool\\(\\) \\(defined in tools/HeadlessDriver/Planted.cpp\\), which points up: game is below tools|vz_game game/flow/Planted.cpp calls PlantedTool|vz_tools tools/HeadlessDriver/Planted.cpp defines PlantedTool"
  # Down, and within an area, passes.
  "FlowCallsModel||vz_game game/flow/Planted.cpp calls PlantedModel|vz_game game/model/company/Planted.cpp defines PlantedModel calls PlantedInArea|vz_game game/model/staff/Planted.cpp defines PlantedInArea"
  # The start-up table calls the module table's listed entry points, and no other.
  "StartupCallsListedEntryPoint||vz_engine Runtime/Application/EngineStartup.cpp calls RegisterModuleTypes|vz_engine Modules/ModuleTable.cpp defines RegisterModuleTypes"
  "StartupCallsUnlistedEntryPoint|Runtime/Application/EngineStartup.cpp calls PlantedModulePass\\(\\) \\(defined in Modules/ModuleTable.cpp\\), which points up: native folder Runtime is below Modules|vz_engine Runtime/Application/EngineStartup.cpp calls PlantedModulePass|vz_engine Modules/ModuleTable.cpp defines PlantedModulePass"
  "OtherEngineFileCallsEntryPoint|Runtime/Application/Planted.cpp calls RegisterModuleTypes\\(\\)|vz_engine Runtime/Application/Planted.cpp calls RegisterModuleTypes|vz_engine Modules/ModuleTable.cpp defines RegisterModuleTypes"
  # A circle of the table is let through for its own symbols only.
  "ScratchPoolCallsScopeEntryPoint||vz_engine Runtime/GfxDevice/ManagedTempMemStatics.cpp calls ConstructManagedTempMemPool|vz_engine Runtime/Mono/ManagedTempMemScope.cpp defines ConstructManagedTempMemPool"
  "ScratchPoolCallsOtherScopeCall|Runtime/GfxDevice/ManagedTempMemStatics.cpp calls PlantedScopeCall\\(\\)|vz_engine Runtime/GfxDevice/ManagedTempMemStatics.cpp calls PlantedScopeCall|vz_engine Runtime/Mono/ManagedTempMemScope.cpp defines PlantedScopeCall"
  # The text keys are gathered above every area: a foundation file that
  # asks an area for its keys points up.
  "TextKeysCallAreaKeys|game/foundation/core/TextKeys.cpp calls Game::AddFlowTextKeys\\(\\)|vz_game game/foundation/core/TextKeys.cpp calls _ZN4Game15AddFlowTextKeysEv|vz_game game/flow/FlowTextKeys.cpp defines _ZN4Game15AddFlowTextKeysEv"
  "AssemblyCallsAreaKeys||vz_game game/GameAssembly.cpp calls _ZN4Game15AddFlowTextKeysEv|vz_game game/flow/FlowTextKeys.cpp defines _ZN4Game15AddFlowTextKeysEv"
  # So does a model file that calls the root's own methods.
  "ModelCallsAppRoot|game/model/company/Planted.cpp calls Game::AppRoot::Get\\(\\)|vz_game game/model/company/Planted.cpp calls _ZN4Game7AppRoot3GetEv|vz_game game/flow/AppRoot.cpp defines _ZN4Game7AppRoot3GetEv"
  # An include the include check lets through lets its calls through.
  "IncludeExceptionCalls||vz_engine Runtime/BaseClasses/GameObject.cpp calls PlantedScene|vz_engine Runtime/SceneManager/SceneManager.cpp defines PlantedScene"
  # A symbol defined in more than one place is reached when any of them may be.
  "WeakDefinitionBelow||vz_game game/model/company/Planted.cpp calls PlantedShared|vz_game game/model/staff/Planted.cpp weak PlantedShared|vz_game game/flow/Planted.cpp weak PlantedShared"
  # The global operator new is the program's, not the engine's that defines it.
  "PlatformCallsOperatorNew||vz_platform_AppShell Platform/AppShell/Planted.cpp calls _Znwm|vz_engine Runtime/Allocator/NewDelete.cpp defines _Znwm"
  # Batches: a call inside a batch is not seen, a call that none of the
  # batch's areas may make is refused, one that one of them may make passes.
  "BatchInsideItself||vz_game Unity/unity_0_cxx.cxx batch game/model/company/A.cpp game/flow/B.cpp calls PlantedInBatch defines PlantedInBatch"
  "BatchCallsAboveAll|game/model/company/A.cpp, game/flow/B.cpp calls PlantedService\\(\\) \\(defined in game/services/Planted.cpp\\), which points up: area game/model is below game/services|vz_game Unity/unity_0_cxx.cxx batch game/model/company/A.cpp game/flow/B.cpp calls PlantedService|vz_game game/services/Planted.cpp defines PlantedService"
  "BatchCallsForItsUpperArea||vz_game Unity/unity_0_cxx.cxx batch game/model/company/A.cpp game/flow/B.cpp calls PlantedRule|vz_game game/rules/Planted.cpp defines PlantedRule"
  # A row that a file compiled on its own no longer needs is an error, and
  # so is none for a file that only a batch holds.
  "EntryPointRowUnused|call exception Runtime/Application/EngineStartup.cpp -> Modules/ModuleTable.cpp \\(\\^RegisterStaticModules|every-row-used|vz_engine Runtime/Application/EngineStartup.cpp calls RegisterModuleTypes|vz_engine Modules/ModuleTable.cpp defines RegisterModuleTypes"
  "EntryPointRowsInABatch||every-row-used|vz_engine Unity/unity_0_cxx.cxx batch Runtime/Application/EngineStartup.cpp Modules/ModuleTable.cpp calls RegisterModuleTypes defines RegisterModuleTypes"
  "CallIntoBatch|game/model/company/Planted.cpp calls PlantedUi\\(\\) \\(defined in game/ui/A.cpp, game/services/B.cpp\\), which points up: area game/model is below game/ui|vz_game game/model/company/Planted.cpp calls PlantedUi|vz_game Unity/unity_1_cxx.cxx batch game/ui/A.cpp game/services/B.cpp defines PlantedUi"
)

# The C++ of one planted object: a mangled name (_Z...) is declared by hand
# with that assembler name, any other as a function of no arguments.
function(planted_code calls defines weaks out)
  set(code "")
  set(i 0)
  foreach(kind calls defines weaks)
    foreach(name IN LISTS ${kind})
      if(name MATCHES "^_Z")
        set(decl "extern \"C++\" void planted_${i}() __asm__(\"${name}\")")
        set(fn "planted_${i}")
      else()
        set(decl "void ${name}()")
        set(fn "${name}")
      endif()
      if(kind STREQUAL "calls")
        string(APPEND code "${decl};\nvoid planted_caller_${i}() { ${fn}(); }\n")
      elseif(kind STREQUAL "defines")
        string(APPEND code "${decl};\nvoid ${fn}() {}\n")
      else()
        string(APPEND code "${decl} __attribute__((weak));\nvoid ${fn}() {}\n")
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

set(failed "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(POP_FRONT parts name expect)
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  set(dirs "")
  set(planted -DVZ_PLANTED=ON)
  if("every-row-used" IN_LIST parts)
    list(REMOVE_ITEM parts "every-row-used")
    set(planted "")
  endif()
  foreach(spec IN LISTS parts)
    string(REPLACE " " ";" words "${spec}")
    list(POP_FRONT words layer object)
    set(mode "")
    foreach(kind batch calls defines weaks)
      set(${kind} "")
    endforeach()
    foreach(w IN LISTS words)
      if(w MATCHES "^(batch|calls|defines|weak)$")
        set(mode "${w}")
        if(mode STREQUAL "weak")
          set(mode "weaks")
        endif()
      else()
        list(APPEND ${mode} "${w}")
      endif()
    endforeach()
    set(dir "${tree}/obj/${layer}.dir")
    list(APPEND dirs "${dir}")
    planted_code("${calls}" "${defines}" "${weaks}" code)
    get_filename_component(folder "${tree}/gen/${layer}/${object}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(WRITE "${tree}/gen/${layer}/${object}.cpp" "${code}")
    if(batch)
      # The batch file as the build writes it, naming its sources.
      set(text "")
      foreach(s IN LISTS batch)
        string(APPEND text "/* generated */\n#include \"${tree}/src/${s}\"\n")
      endforeach()
      file(WRITE "${dir}/${object}" "${text}")
    endif()
    get_filename_component(folder "${dir}/${object}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND "${COMPILER}" -c -x c++ "${tree}/gen/${layer}/${object}.cpp" -o "${dir}/${object}.o"
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: could not compile ${object}:\n${errors}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  list(JOIN dirs "," dirs)
  file(MAKE_DIRECTORY "${tree}/src")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DVZ_SOURCE_DIR=${tree}/src" "-DVZ_OBJECT_DIRS=${dirs}" ${planted}
            -P "${SOURCE_DIR}/cmake/CheckLinkLayers.cmake"
    WORKING_DIRECTORY "${tree}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failed "${name}: should pass but is refused:\n${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failed "${name}: should be refused but passes:\n${output}")
  elseif(NOT output MATCHES "${expect}")
    list(APPEND failed "${name}: is refused, but not with \"${expect}\":\n${output}")
  endif()
endforeach()
if(failed)
  list(JOIN failed "\n" failed)
  message(FATAL_ERROR "link direction check: self-test failed\n${failed}")
endif()
message(STATUS "link direction check: the planted calls up are refused, the calls allowed pass")
