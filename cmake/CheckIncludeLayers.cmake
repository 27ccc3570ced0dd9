# Refuses an include that points up the layer table or, inside the native
# layer and the game, up the folder and area tables.
#
# Layers, lowest first:
#
#   Platform/*  <  native layer (Runtime < Modules < PlatformDependent < Classes)
#               <  managed/engine, managed/ui, managed/text-mesh
#               <  managed/common-framework  <  game  <  tools
#               <  the player's entry
#
# The player's entry (PlatformDependent/iPhonePlayer/main.cpp) is the program
# on top of them all: it composes the engine with the game and links the
# headless driver in, so it may include every layer.
#
# A Platform layer includes nothing of ours beyond itself, except the layers
# built on the managed runtime (Platform/Injection, Platform/JsonSerializer).
# Managed layers include only Platform/ManagedRuntime and managed layers at
# or below their own.
#
# The native layer's four folders are ordered too: the engine (Runtime/), its
# modules (Modules/, each on the engine), the player's platform layer
# (PlatformDependent/: it fills the table of what the engine asks of the
# platform, which the engine declares and the player hands it; the engine
# links as a library of its own below it) and the application shell with its
# entry (Classes/: the platform layer calls it through declarations the
# platform layer owns). The start-up table (VZ_MODULE_TABLE_CALLER) is the one
# engine file that calls up into the modules, through the module table
# (the files directly under Modules/, above every module).
#
# Areas: the folders directly under Runtime/, Modules/, game/ and managed/ are
# ordered too (the tables below, lowest first). A file may include its own
# area and the areas of the rows below its own; areas that share a row lean
# on each other and may include each other. A folder that is in no row is refused until it is given
# its place, so a new area cannot slip in unordered.
#
# Both "..." and <...> includes of the tree's own headers are read. Tests/,
# bench/ and fuzz/ are exempt: they may reach anything they need to set a
# case up.
#
#   cmake -DVZ_SOURCE_DIR=<tree> -P cmake/CheckIncludeLayers.cmake
#   cmake -DVZ_SOURCE_DIR=<tree> -DVZ_SELF_TEST=ON -P cmake/CheckIncludeLayers.cmake
#   cmake -DVZ_SOURCE_DIR=<tree> -DVZ_STAMP=<file> -P cmake/CheckIncludeLayers.cmake
#
# The first form checks the tree and reports the listed exceptions in use
# and, per native folder, the includes that point up;
# the build runs the third form (it touches the stamp when the tree passes),
# so a wrong include fails the build. The self-test runs the rules on a table
# of made-up includes.

cmake_minimum_required(VERSION 3.25)

if(NOT VZ_SOURCE_DIR)
  get_filename_component(VZ_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
else()
  # A folder given relative to where the check is run from.
  get_filename_component(VZ_SOURCE_DIR "${VZ_SOURCE_DIR}" ABSOLUTE)
endif()

# Platform layers that are built on the managed runtime.
set(VZ_PLATFORM_ON_MANAGED_RUNTIME Platform/Injection Platform/JsonSerializer)
# The game-side kits: platform layers that only the game itself calls.
set(VZ_GAME_SIDE_KITS Platform/GameAudio Platform/Coroutines Platform/Injection Platform/JsonSerializer Platform/NativeServices)
# The kit that the mesh text package's right-to-left converter calls.
set(VZ_TEXT_MESH_KITS Platform/ArabicShaping)

# The native engine's areas (Runtime/<Area>), lowest first. Four rows hold
# areas that lean on each other: the allocator, threads, logging and string
# utilities that everything uses, the object model (objects, their
# serialization and the transform every game object carries), and the device
# with the shader vocabulary (programs name their parameters by property id;
# value lookup reads the device's built-in values).
# Renderers, the renderer scene that culling reads and the sorting groups (the
# fourth) call each other, so they share a row. Realtime GI reads the lighting
# of the scenes and hands it to its kit.
set(VZ_AREAS_Runtime
  "Allocator Threads Utilities Logging"
  "Math"
  "Geometry"
  "Jobs"
  "File"
  "BaseClasses serialize Transform"
  "Animation"
  "Input"
  "Scripting"
  "Director"
  "Misc"
  "GfxDevice Shaders"
  "Graphics Camera 2D"
  "GI"
  "ParticleSystem"
  "UI"
  "GameCode"
  "PreloadManager"
  "SceneManager"
  "Mono"
  "Export"
  "Dynamics"
  "Application"
)

# The engine modules (Modules/<module>), lowest first: the text module draws
# what the immediate-mode GUI lays out, the JSON module writes GUI styles and
# fonts, and the crash reports are JSON; the screen capture encodes through
# the image conversion. The 2D physics stands on the engine alone. The module
# table (ModuleTable: the files directly under Modules/) registers them all
# and sits on top. Audio uses none of the others. The XR input drives the
# audio module's haptic buffers and describes its devices in JSON. The
# analytics transport sends over the web requests, to the endpoints of the
# connect settings. Performance reporting feeds the analytics core. The
# social platform's glue makes its players' photos into textures through the
# image conversion.
set(VZ_AREAS_Modules
  "Audio"
  "Physics2D"
  "AssetBundle"
  "ImageConversion"
  "ScreenCapture"
  "TextRendering"
  "IMGUI"
  "JSONSerialize"
  "XR"
  "VezozWebRequest"
  "VezozConnect"
  "VezozAnalytics"
  "PerformanceReporting"
  "GameCenter"
  "ModuleTable"
)

# The native layer's folders, lowest first.
set(VZ_NATIVE_FOLDERS Runtime Modules PlatformDependent Classes)

# The start-up table, the one engine file that includes the module table.
set(VZ_MODULE_TABLE_CALLER "Runtime/Application/EngineStartup.cpp")
set(VZ_MODULE_TABLE "Modules/ModuleTable.h")

# The game's areas (game/<area>), lowest first.
set(VZ_AREAS_game
  "plugin-helpers"
  "foundation"
  "model"
  "rules"
  "flow"
  "events"
  "ui"
  "services"
)

# The managed packages (managed/<package>), lowest first: the text package
# builds on the UI package, which builds on the engine's managed API; the
# common framework (a layer of its own) sits above them.
set(VZ_AREAS_managed
  "engine"
  "ui"
  "text-mesh"
  "common-framework"
)

# The player program's entry, above every layer.
set(VZ_PLAYER_ENTRY "PlatformDependent/iPhonePlayer/main.cpp")

# Deliberate exceptions: "<including file>|<included file>|<reason>". A row
# that no include uses any more is an error, so the list cannot go stale.
set(VZ_LAYER_EXCEPTIONS
  "Runtime/Math/AnimationCurve.cpp|Runtime/Animation/AnimationKeyframeArrays.h|curves replace and size their keys through the key-array services, which take the curve's key types"
  "Runtime/Math/Vector2Int.h|Runtime/BaseClasses/TransferFlags.h|integer vectors mark their node flow style, and the flag table includes nothing"
  "Runtime/BaseClasses/BaseObject.h|Runtime/Scripting/ScriptingGCHandle.h|every object holds its managed peer's handle"
  "Runtime/BaseClasses/BaseObject.cpp|Runtime/Scripting/ScriptingUtility.h|an object that goes clears its peer's cached pointer"
  "Runtime/BaseClasses/ModuleInterfaceSlots.h|Runtime/Scripting/ScriptingTypes.h|module interfaces take and return managed classes and objects"
  "Runtime/BaseClasses/GameObject.cpp|Runtime/SceneManager/SceneManager.h|a game object's scene handle and culling mask come from its scene, else the active scene"
  "Runtime/Transform/Transform.cpp|Runtime/SceneManager/SceneManager.h|a new root joins the scene manager's scene for new roots"
  "Runtime/GI/Enlighten/EnlightenRuntimeManager.cpp|Runtime/SceneManager/SceneManager.h|a scene's GI data folder comes from its path and build index"
  "Runtime/GameCode/CloneObject.cpp|Runtime/SceneManager/SceneManager.h|a clone's root joins its parent's or source's scene"
  "Runtime/Scripting/ScriptingObjectWrapper.cpp|Runtime/Mono/MonoManager.h|the native-type/class tables live in the scripting manager"
  "Runtime/Dynamics/PhysicsModuleStartup.cpp|Runtime/Application/Player/PlayerLoop.h|the physics step runs only while the player loop's updates are on"
  "Runtime/Director/Animation/LegacyAnimation.cpp|Runtime/Application/Player/PlayerLoop.h|the legacy animation steps run only while the player loop's updates are on"
  "Runtime/GI/Enlighten/GIDebugView.cpp|Runtime/Application/Player/PlayerLoop.h|the GI debug view draws only while the player loop's updates are on"
  "Runtime/UI/CanvasManager.cpp|Runtime/Application/Player/PlayerLoop.h|the canvases' rects are driven only while the player loop's canvas updates are on"
  "Runtime/Mono/MonoBehaviour.cpp|Runtime/Application/Player/PlayerLoop.h|a behaviour's frame messages that serve only the canvases wait while the player loop's canvas updates are off"
)

# The panels see the running game through game/model/RunningGame.h and are
# handed the records they read by the screen's installer
# (ScreenServices::GivePanelItsRecords), and the areas they drive through
# the small interfaces of game/flow. No panel includes the director: a panel
# that does fails the check, and a row listed here that no include uses is an
# error, so the list stays empty.
set(VZ_DIRECTOR_PANELS
)

# The layer of a path relative to the tree: sets <out>_RANK (-1: none of
# ours, e.g. a build file) and <out>_NAME.
function(vz_layer_of path out)
  set(rank -1)
  set(name "")
  if(path STREQUAL "${VZ_PLAYER_ENTRY}")
    set(rank 6)
    set(name "player")
  elseif(path MATCHES "^Platform/([^/]+)/")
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

# The native folder of a path (Runtime, Modules, PlatformDependent or
# Classes): sets <out>_FOLDER and <out>_INDEX (-1: not in the native layer).
function(vz_native_folder_of path out)
  set(folder "")
  set(index -1)
  if(path MATCHES "^([^/]+)/")
    list(FIND VZ_NATIVE_FOLDERS "${CMAKE_MATCH_1}" index)
    if(index GREATER_EQUAL 0)
      set(folder "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out}_FOLDER "${folder}" PARENT_SCOPE)
  set(${out}_INDEX ${index} PARENT_SCOPE)
endfunction()

# The area of a path: sets <out>_TABLE (Runtime, Modules, game or managed,
# empty when the path lies in no ordered layer), <out>_AREA and <out>_ROW
# (-1: not in the table).
function(vz_area_of path out)
  set(table "")
  set(area "")
  set(row -1)
  if(path MATCHES "^Modules/[^/]+$")
    # The module table: the files directly under Modules/.
    set(table "Modules")
    set(area "ModuleTable")
  elseif(path MATCHES "^(Runtime|Modules|game|managed)/([^/]+)/")
    set(table "${CMAKE_MATCH_1}")
    set(area "${CMAKE_MATCH_2}")
  endif()
  if(table)
    set(i 0)
    foreach(r IN LISTS VZ_AREAS_${table})
      string(REPLACE " " ";" names "${r}")
      if(area IN_LIST names)
        set(row ${i})
        break()
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
  endif()
  set(${out}_TABLE "${table}" PARENT_SCOPE)
  set(${out}_AREA "${area}" PARENT_SCOPE)
  set(${out}_ROW ${row} PARENT_SCOPE)
endfunction()

# Sets <out> to an empty string when <from> may include <to>, else to why
# not; <out>_EXCEPTED is set when a listed exception allowed it.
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
      set(verdict "managed code (${a_NAME}) never includes the native engine")
    elseif(b_RANK GREATER a_RANK)
      set(verdict "${a_NAME} is below ${b_NAME}")
    endif()
  elseif(b_RANK GREATER a_RANK)
    set(verdict "${a_NAME} is below ${b_NAME}")
  elseif(a_RANK EQUAL 1 AND b_RANK EQUAL 1)
    # Inside the native layer: the folder order.
    vz_native_folder_of("${from}" fn)
    vz_native_folder_of("${to}" tn)
    if(tn_INDEX GREATER fn_INDEX AND NOT (from STREQUAL VZ_MODULE_TABLE_CALLER AND to STREQUAL VZ_MODULE_TABLE))
      set(verdict "native folder ${fn_FOLDER} is below ${tn_FOLDER}")
    endif()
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
  if(verdict AND from MATCHES "^managed/text-mesh/" AND b_NAME IN_LIST VZ_TEXT_MESH_KITS)
    set(verdict "")
  endif()
  # Inside a layer: the area table.
  if(NOT verdict)
    vz_area_of("${from}" fa)
    vz_area_of("${to}" ta)
    if(fa_TABLE AND fa_TABLE STREQUAL ta_TABLE AND NOT fa_AREA STREQUAL ta_AREA)
      if(fa_ROW LESS 0)
        set(verdict "area ${fa_TABLE}/${fa_AREA} has no row in the area table")
      elseif(ta_ROW LESS 0)
        set(verdict "area ${ta_TABLE}/${ta_AREA} has no row in the area table")
      elseif(ta_ROW GREATER fa_ROW)
        set(verdict "area ${fa_TABLE}/${fa_AREA} is below ${ta_TABLE}/${ta_AREA}")
      endif()
    endif()
  endif()
  if(NOT verdict AND from MATCHES "^game/ui/panels/" AND to STREQUAL "game/flow/GameDirector.h")
    if(from IN_LIST VZ_DIRECTOR_PANELS)
      set(${out}_DIRECTOR_PANEL "${from}" PARENT_SCOPE)
    else()
      set(verdict "a panel sees the running game through game/model/RunningGame.h, and only the panels that drive the game (VZ_DIRECTOR_PANELS) include the director")
    endif()
  endif()
  set(excepted "")
  if(verdict)
    foreach(e IN LISTS VZ_LAYER_EXCEPTIONS)
      string(REPLACE "|" ";" parts "${e}")
      list(GET parts 0 ef)
      list(GET parts 1 et)
      if(ef STREQUAL from AND et STREQUAL to)
        set(excepted "${e}")
        set(verdict "")
      endif()
    endforeach()
  endif()
  set(${out} "${verdict}" PARENT_SCOPE)
  set(${out}_EXCEPTED "${excepted}" PARENT_SCOPE)
endfunction()

# The includes of one file that point up, as "<line>: <message>" entries in
# <out>; the exceptions it used are appended to <used>.
function(vz_check_file root src out used_var)
  set(result "")
  set(exceptions "${${used_var}}")
  # Internal-call lists are included through the name in MRT_ICALL_LIST.
  file(STRINGS "${root}/${src}" lines
    REGEX "^[ \t]*#[ \t]*(include[ \t]*[\"<]|define[ \t]+MRT_ICALL_LIST[ \t]*\")")
  get_filename_component(src_dir "${src}" DIRECTORY)
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*(include|define[ \t]+MRT_ICALL_LIST)[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_2}")
      set(shown "\"${inc}\"")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(inc "${CMAKE_MATCH_1}")
      set(shown "<${inc}>")
      # A bracketed name is ours when it starts with one of the tree's
      # top folders; everything else is a system or library header.
      if(NOT inc MATCHES "^(Platform|Runtime|Modules|PlatformDependent|Classes|managed|game|tools)/")
        continue()
      endif()
    else()
      continue()
    endif()
    # Includes are written from the tree's root; a name beside the file is
    # resolved against its folder.
    if(EXISTS "${root}/${src_dir}/${inc}" AND NOT EXISTS "${root}/${inc}")
      get_filename_component(target "${root}/${src_dir}/${inc}" ABSOLUTE)
      file(RELATIVE_PATH target "${root}" "${target}")
    else()
      set(target "${inc}")
    endif()
    set(verdict_DIRECTOR_PANEL "")
    vz_include_verdict("${src}" "${target}" verdict)
    if(verdict)
      list(APPEND result "${src}: #include ${shown} points up: ${verdict}")
    elseif(verdict_EXCEPTED)
      list(APPEND exceptions "${verdict_EXCEPTED}")
    endif()
    if(verdict_DIRECTOR_PANEL)
      list(APPEND exceptions "director-panel|${verdict_DIRECTOR_PANEL}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
  set(${used_var} "${exceptions}" PARENT_SCOPE)
endfunction()

# Checks every non-test source under <root>; sets <out_refused> to the number
# of includes refused and reports the exceptions in use.
function(vz_check_tree root out_refused)
  file(GLOB_RECURSE sources RELATIVE "${root}"
    "${root}/Platform/*" "${root}/Runtime/*" "${root}/Modules/*"
    "${root}/PlatformDependent/*" "${root}/Classes/*" "${root}/managed/*"
    "${root}/game/*" "${root}/tools/*")
  list(FILTER sources INCLUDE REGEX "\\.(h|hpp|c|cc|cpp|inc|inl|mm)$")
  list(FILTER sources EXCLUDE REGEX "(^|/)Tests/")
  set(refused 0)
  set(used "")
  foreach(folder IN LISTS VZ_NATIVE_FOLDERS)
    set(up_${folder} 0)
  endforeach()
  foreach(src IN LISTS sources)
    vz_check_file("${root}" "${src}" found used)
    vz_native_folder_of("${src}" sn)
    foreach(f IN LISTS found)
      message(NOTICE "error: ${f}")
      math(EXPR refused "${refused} + 1")
      if(sn_FOLDER)
        math(EXPR up_${sn_FOLDER} "${up_${sn_FOLDER}} + 1")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES used)
  # The report: the exceptions in use, per layer, and the rows nobody uses.
  set(listed "${used}")
  list(FILTER listed EXCLUDE REGEX "^director-panel[|]")
  list(LENGTH listed used_count)
  foreach(folder IN LISTS VZ_NATIVE_FOLDERS)
    set(excepted_${folder} 0)
  endforeach()
  foreach(e IN LISTS used)
    if(e MATCHES "^director-panel[|]")
      continue()
    endif()
    string(REPLACE "|" ";" parts "${e}")
    list(GET parts 0 ef)
    list(GET parts 1 et)
    list(GET parts 2 why)
    vz_layer_of("${ef}" l)
    vz_native_folder_of("${ef}" en)
    if(en_FOLDER)
      math(EXPR excepted_${en_FOLDER} "${excepted_${en_FOLDER}} + 1")
      message(STATUS "  exception (${l_NAME}, ${en_FOLDER}): ${ef} -> ${et}: ${why}")
    else()
      message(STATUS "  exception (${l_NAME}): ${ef} -> ${et}: ${why}")
    endif()
  endforeach()
  # The native layer folder by folder, lowest first.
  foreach(folder IN LISTS VZ_NATIVE_FOLDERS)
    message(STATUS "native folder ${folder}: ${up_${folder}} include(s) point up, ${excepted_${folder}} listed exception(s) in use")
  endforeach()
  foreach(e IN LISTS VZ_LAYER_EXCEPTIONS)
    if(NOT e IN_LIST used)
      string(REPLACE "|" ";" parts "${e}")
      list(GET parts 0 ef)
      list(GET parts 1 et)
      message(NOTICE "error: exception ${ef} -> ${et} is listed but no include needs it any more: remove its row")
      math(EXPR refused "${refused} + 1")
    endif()
  endforeach()
  # A planted tree holds none of the panels.
  if(NOT VZ_PLANTED)
    foreach(panel IN LISTS VZ_DIRECTOR_PANELS)
      if(NOT "director-panel|${panel}" IN_LIST used)
        message(NOTICE "error: ${panel} is listed in VZ_DIRECTOR_PANELS but no longer includes the director: remove its row")
        math(EXPR refused "${refused} + 1")
      endif()
    endforeach()
  endif()
  list(LENGTH sources count)
  message(STATUS "include layers: ${count} files checked, ${used_count} listed exception(s) in use")
  set(${out_refused} ${refused} PARENT_SCOPE)
endfunction()

function(vz_self_test)
  # A made-up panel that drives the game, so that the rule is tested
  # whichever real panels are still listed.
  list(APPEND VZ_DIRECTOR_PANELS "game/ui/panels/DrivingPanel.cpp")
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
    "managed/text-mesh/rtl/RtlTextConverter.cpp|Platform/ArabicShaping/ArabicShaping.h|0"
    "managed/ui/Text/Text.cpp|Platform/ArabicShaping/ArabicShaping.h|1"
    "managed/common-framework/Signal.cpp|game/model/Club.h|1"
    "tools/ArchiveWriter/ArchiveWriter.cpp|Runtime/File/Archive.h|0"
    "tools/ArchiveWriter/ArchiveWriter.cpp|game/model/Club.h|0"
    "PlatformDependent/iPhonePlayer/main.cpp|game/GameProgram.h|0"
    "PlatformDependent/iPhonePlayer/main.cpp|tools/HeadlessDriver/PlayerDriver.h|0"
    "PlatformDependent/iPhonePlayer/PlayerStartup.cpp|game/GameProgram.h|1"
    "tools/HeadlessDriver/PlayerDriver.cpp|PlatformDependent/iPhonePlayer/main.cpp|1"
    "Modules/IMGUI/GUI.cpp|managed/engine/InternalCalls/GUI.icalls.inc|0"
    "Modules/IMGUI/GUI.cpp|managed/engine/IMGUI/GUI.h|1"
    "Platform/ManagedRuntime/Object.cpp|managed/engine/InternalCalls/GUI.icalls.inc|1"
    # The area tables: down or within a row is allowed, up is refused, and
    # an area without a row is refused on either side.
    "Runtime/Mono/MonoManager.cpp|Runtime/Allocator/MemoryManager.h|0"
    "Runtime/Allocator/MemoryManager.cpp|Runtime/Mono/MonoManager.h|1"
    "Runtime/Allocator/MemoryManager.cpp|Runtime/Threads/Mutex.h|0"
    "Runtime/Threads/Mutex.cpp|Runtime/Allocator/MemoryManager.h|0"
    "Runtime/Allocator/MemoryManager.cpp|Runtime/Unordered/Thing.h|1"
    "Runtime/Unordered/Thing.cpp|Runtime/Allocator/MemoryManager.h|1"
    "game/flow/GameDirector.cpp|game/model/company/Company.h|0"
    "game/model/company/Company.cpp|game/flow/GameDirector.h|1"
    "game/model/company/Company.cpp|game/model/staff/Staff.h|0"
    "game/events/Thing.cpp|game/unordered/Thing.h|1"
    # The panels reach the director only from the listed ones; the screen's
    # installer, above them, hands them what they read of it.
    "game/ui/panels/Planted.cpp|game/flow/GameDirector.h|1"
    "game/ui/panels/DrivingPanel.cpp|game/flow/GameDirector.h|0"
    "game/ui/panels/Planted.cpp|game/model/RunningGame.h|0"
    "game/ui/ScreenServices.cpp|game/flow/GameDirector.h|0"
    "Modules/IMGUI/GUI.cpp|Runtime/Mono/MonoManager.h|0"
    # The native folders: the engine, its modules, the platform layer, the
    # shell; the start-up table alone reaches the module table.
    "Runtime/Jobs/JobQueue.cpp|PlatformDependent/iPhonePlayer/SystemInfo.h|1"
    "Runtime/Utilities/Hash.cpp|Classes/VezozAppController.h|1"
    "Runtime/Input/InputManager.cpp|Modules/IMGUI/GUIState.h|1"
    "PlatformDependent/iPhonePlayer/TouchTable.cpp|Classes/UI/VezozView.h|1"
    "PlatformDependent/iPhonePlayer/TouchTable.cpp|Runtime/Input/InputManager.h|0"
    "PlatformDependent/iPhonePlayer/TouchTable.cpp|Modules/IMGUI/GUIState.h|0"
    "Modules/IMGUI/GUI.cpp|PlatformDependent/iPhonePlayer/TouchTable.h|1"
    "Classes/VezozAppController.cpp|PlatformDependent/iPhonePlayer/ShellCalls.h|0"
    "Classes/VezozAppController.cpp|Runtime/Jobs/JobQueue.h|0"
    "Runtime/Application/EngineStartup.cpp|Modules/ModuleTable.h|0"
    "Runtime/Application/EngineStartup.cpp|Modules/IMGUI/GUIManager.h|1"
    "Runtime/Application/Player/PlayerLoop.cpp|Modules/ModuleTable.h|1"
    # The module table: one row per module, the table on top.
    "Modules/IMGUI/GUIStyle.cpp|Modules/TextRendering/Font.h|0"
    "Modules/TextRendering/Font.cpp|Modules/IMGUI/GUIStyle.h|1"
    "Modules/IMGUI/GUIStyle.cpp|Modules/ModuleTable.h|1"
    "Modules/ModuleTable.cpp|Modules/IMGUI/GUIManager.h|0"
    "Modules/Unordered/Thing.cpp|Modules/IMGUI/GUI.h|1"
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
      message(SEND_ERROR "self-test: ${from} -> ${to} allowed but points up")
      set(failed 1)
    endif()
  endforeach()
  if(failed)
    message(FATAL_ERROR "include layer rules: self-test failed")
  endif()
  message(STATUS "include layer rules: self-test passed")
endfunction()

# The link direction check (cmake/CheckLinkLayers.cmake) reads the same
# tables and rules: included with VZ_RULES_ONLY, this file stops here.
if(VZ_RULES_ONLY)
  return()
endif()

if(VZ_SELF_TEST)
  vz_self_test()
  return()
endif()

# A planted tree (cmake/PlantedInclude.cmake) holds one made-up file: the
# tree's exceptions do not apply to it.
if(VZ_PLANTED)
  set(VZ_LAYER_EXCEPTIONS "")
endif()

vz_check_tree("${VZ_SOURCE_DIR}" refused)
if(refused GREATER 0)
  message(FATAL_ERROR "${refused} include(s) point up the layer or area table (cmake/CheckIncludeLayers.cmake)")
endif()
if(VZ_STAMP)
  file(TOUCH "${VZ_STAMP}")
endif()
