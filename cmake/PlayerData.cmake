# The player's data folder, build/Data, made by tools/PlayerDataBuilder from
# the game's content under data/game and the engine's shaders under
# data/shaders. It runs again when the builder (and so any class it writes), a
# content file or a shader file changes; it leaves files whose bytes
# are unchanged alone, and the stamp keeps an unchanged input from running it.
if(TARGET PlayerDataBuilder)
  set(VZ_PLAYER_DATA_DIR "${CMAKE_BINARY_DIR}/Data")
  set(VZ_GAME_CONTENT_DIR "${CMAKE_SOURCE_DIR}/data/game")
  set(VZ_ENGINE_SHADER_DIR "${CMAKE_SOURCE_DIR}/data/shaders")
  file(GLOB_RECURSE VZ_GAME_CONTENT CONFIGURE_DEPENDS "${VZ_GAME_CONTENT_DIR}/*" "${VZ_ENGINE_SHADER_DIR}/*")
  set(VZ_PLAYER_DATA_FILES
    "${VZ_PLAYER_DATA_DIR}/boot.config"
    "${VZ_PLAYER_DATA_DIR}/globalgamemanagers"
    "${VZ_PLAYER_DATA_DIR}/globalgamemanagers.assets"
    "${VZ_PLAYER_DATA_DIR}/vezoz default resources"
    "${VZ_PLAYER_DATA_DIR}/Resources/vezoz_builtin_extra"
    "${VZ_PLAYER_DATA_DIR}/level0"
    "${VZ_PLAYER_DATA_DIR}/sharedassets0.assets"
    "${VZ_PLAYER_DATA_DIR}/data.vezoz3d"
    "${CMAKE_BINARY_DIR}/LaunchImage.png")
  set(stamp "${CMAKE_BINARY_DIR}/CMakeFiles/player-data.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS ${VZ_PLAYER_DATA_FILES}
    COMMAND PlayerDataBuilder "${VZ_GAME_CONTENT_DIR}" "${VZ_PLAYER_DATA_DIR}" "${VZ_ENGINE_SHADER_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS PlayerDataBuilder ${VZ_GAME_CONTENT}
    COMMENT "Building the player data in ${VZ_PLAYER_DATA_DIR}"
    VERBATIM)
  # The picture tests' variant, build/Data-render-check: the same managers on
  # a 64 x 64 screen and a first scene of one camera and one cube.
  set(VZ_RENDER_CHECK_DATA_DIR "${CMAKE_BINARY_DIR}/Data-render-check")
  set(render_check_stamp "${CMAKE_BINARY_DIR}/CMakeFiles/player-data-render-check.stamp")
  add_custom_command(
    OUTPUT "${render_check_stamp}"
    COMMAND PlayerDataBuilder --render-check "${VZ_GAME_CONTENT_DIR}" "${VZ_RENDER_CHECK_DATA_DIR}" "${VZ_ENGINE_SHADER_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${render_check_stamp}"
    DEPENDS PlayerDataBuilder ${VZ_GAME_CONTENT}
    COMMENT "Building the render-check player data in ${VZ_RENDER_CHECK_DATA_DIR}"
    VERBATIM)
  # The same scene with OpenGL ES 2 as the only graphics API, so the player
  # draws it at the device's level 1.
  set(VZ_RENDER_CHECK_LEVEL1_DATA_DIR "${CMAKE_BINARY_DIR}/Data-render-check-level1")
  set(render_check_level1_stamp "${CMAKE_BINARY_DIR}/CMakeFiles/player-data-render-check-level1.stamp")
  add_custom_command(
    OUTPUT "${render_check_level1_stamp}"
    COMMAND PlayerDataBuilder --render-check --graphics-api 8 "${VZ_GAME_CONTENT_DIR}" "${VZ_RENDER_CHECK_LEVEL1_DATA_DIR}" "${VZ_ENGINE_SHADER_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${render_check_level1_stamp}"
    DEPENDS PlayerDataBuilder ${VZ_GAME_CONTENT}
    COMMENT "Building the level-1 render-check player data in ${VZ_RENDER_CHECK_LEVEL1_DATA_DIR}"
    VERBATIM)
  # The same scene with Metal first: the player runs it on the Metal device
  # over the stand-in.
  set(VZ_RENDER_CHECK_METAL_DATA_DIR "${CMAKE_BINARY_DIR}/Data-render-check-metal")
  set(render_check_metal_stamp "${CMAKE_BINARY_DIR}/CMakeFiles/player-data-render-check-metal.stamp")
  add_custom_command(
    OUTPUT "${render_check_metal_stamp}"
    COMMAND PlayerDataBuilder --render-check --graphics-api 16 --graphics-api 11 "${VZ_GAME_CONTENT_DIR}" "${VZ_RENDER_CHECK_METAL_DATA_DIR}" "${VZ_ENGINE_SHADER_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${render_check_metal_stamp}"
    DEPENDS PlayerDataBuilder ${VZ_GAME_CONTENT}
    COMMENT "Building the Metal render-check player data in ${VZ_RENDER_CHECK_METAL_DATA_DIR}"
    VERBATIM)
  # The screen checks' variant, build/Data-widget-check: a 256 x 144 screen
  # and a first scene of a camera, an event system and a canvas.
  set(VZ_WIDGET_CHECK_DATA_DIR "${CMAKE_BINARY_DIR}/Data-widget-check")
  set(widget_check_stamp "${CMAKE_BINARY_DIR}/CMakeFiles/player-data-widget-check.stamp")
  add_custom_command(
    OUTPUT "${widget_check_stamp}"
    COMMAND PlayerDataBuilder --widget-check "${VZ_GAME_CONTENT_DIR}" "${VZ_WIDGET_CHECK_DATA_DIR}" "${VZ_ENGINE_SHADER_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${widget_check_stamp}"
    DEPENDS PlayerDataBuilder ${VZ_GAME_CONTENT}
    COMMENT "Building the widget-check player data in ${VZ_WIDGET_CHECK_DATA_DIR}"
    VERBATIM)
  add_custom_target(player_data ALL DEPENDS "${stamp}" "${render_check_stamp}" "${render_check_level1_stamp}" "${render_check_metal_stamp}"
    "${widget_check_stamp}")

  # The player itself plays a seeded year on the built data: it ends with
  # status 0 and its summary lists the games it released.
  if(TARGET vezoz-player AND VZ_TESTS)
    add_test(NAME Player.PlaysASeededYearOnTheBuiltData
      COMMAND sh -c "\"$0\" -batchmode -nographics -drive -drive-seed 1 -drive-years 1 2>/dev/null; echo \"status $?\"" "$<TARGET_FILE:vezoz-player>")
    set_tests_properties(Player.PlaysASeededYearOnTheBuiltData PROPERTIES
      PASS_REGULAR_EXPRESSION "game years played: 1\\.00\n.*games released: [1-9][0-9]*\n.*status 0" TIMEOUT 300)
    # One seed played twice replays, another seed differs, and a save loaded
    # twice plays on alike.
    add_test(NAME Player.CareersReplay
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/PlayerCareerCheck.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/player-careers")
    set_tests_properties(Player.CareersReplay PROPERTIES PASS_REGULAR_EXPRESSION "careers replay" FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 600)
    # Games saved and loaded play on; the data folder and slot switches.
    add_test(NAME Player.LoadedCareersPlayOn
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/LoadedCareers.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/loaded-careers")
    set_tests_properties(Player.LoadedCareersPlayOn PROPERTIES PASS_REGULAR_EXPRESSION "loaded careers play on" FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 600)
    # Saves made at moments of every kind continue exactly: two seeds of the
    # four strategies over ten years here (the continuation script plays the
    # six seeds' thirty years by hand, as the README says).
    add_test(NAME Player.SavesContinueExactly
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/ContinuedSaves.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/continued-saves" 4 "1 2" 10)
    set_tests_properties(Player.SavesContinueExactly PROPERTIES PASS_REGULAR_EXPRESSION "points continue exactly, 0 differ or fail"
      FAIL_REGULAR_EXPRESSION "FAIL:" LABELS continuation TIMEOUT 1200 PROCESSORS 4)
    # The same with the data folder played on by another company between the
    # save and the load (one seed over five years).
    add_test(NAME Player.SavesContinueExactlyInAFolderPlayedOn
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/ContinuedSaves.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/continued-saves-played-on" 4 "3" 5 played-on)
    set_tests_properties(Player.SavesContinueExactlyInAFolderPlayedOn PROPERTIES PASS_REGULAR_EXPRESSION "points continue exactly, 0 differ or fail"
      FAIL_REGULAR_EXPRESSION "FAIL:" LABELS continuation TIMEOUT 1200 PROCESSORS 4)
    # The stop switch saves a seeded career at a moment, alike on two runs.
    add_test(NAME Player.StopAtSavesTheStartingGame
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/StopAtSaves.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/stop-at")
    set_tests_properties(Player.StopAtSavesTheStartingGame PROPERTIES PASS_REGULAR_EXPRESSION "stop-at saves replay" FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 300)
    # The same year in a window, over the OpenGL ES device.
    add_test(NAME Player.PlaysTheYearInAWindow
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/WindowCareer.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/window-career")
    set_tests_properties(Player.PlaysTheYearInAWindow PROPERTIES RESOURCE_LOCK x_server PASS_REGULAR_EXPRESSION "the window plays the headless year"
      FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 LABELS window TIMEOUT 300)
    # A player's whole session in the window, every tap and key a real event
    # of a virtual X server (tools/XInput makes them): the first company's
    # milestones, the main menu's save, load and language, a late career's
    # end and a new company after it, in one player process.
    if(TARGET vezoz-x-input)
      set(x_client "$<TARGET_FILE:vezoz-x-input>")
    else()
      set(x_client none)
    endif()
    add_test(NAME Player.PlaysTheSessionByXEvents
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/XEventSession.sh" "$<TARGET_FILE:vezoz-player>" "${x_client}"
              "${CMAKE_BINARY_DIR}/Testing/x-event-session" "${CMAKE_SOURCE_DIR}/tools/window-switches.txt")
    set_tests_properties(Player.PlaysTheSessionByXEvents PROPERTIES RESOURCE_LOCK x_server PASS_REGULAR_EXPRESSION "the session plays through by X events"
      FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 LABELS window TIMEOUT 600 COST 20)
    # Five seeded years played through the screens by taps, offscreen on
    # Mesa's software rasteriser: past the first release, with its research
    # and trainings, the hiring and the first office moves.
    add_test(NAME Player.PlaysYearsByTaps
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/TappedCareer.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/tapped-career" 5)
    set_tests_properties(Player.PlaysYearsByTaps PROPERTIES PASS_REGULAR_EXPRESSION "the tapped career released"
      FAIL_REGULAR_EXPRESSION "FAIL:" LABELS gles TIMEOUT 600)
    # Direct drivers' saves continued by taps: the trainee whose figure the
    # development card half covers is tapped where the office hears it, and
    # a year ending with the career reads its end dialog through.
    add_test(NAME Player.TapsOnFromADirectSave
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/TappedContinuation.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/tapped-continuation")
    set_tests_properties(Player.TapsOnFromADirectSave PROPERTIES PASS_REGULAR_EXPRESSION "the tapped years played on"
      FAIL_REGULAR_EXPRESSION "FAIL:" LABELS gles TIMEOUT 300)
    # A service game made, run with its running costs and withdrawn once it
    # stops paying: by the direct best-fit player, and through the screens
    # (the creation panel's option, the sales card's withdrawal) by taps.
    add_test(NAME Player.RunsAndWithdrawsServiceGames
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/ServiceGames.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/service-games")
    set_tests_properties(Player.RunsAndWithdrawsServiceGames PROPERTIES PASS_REGULAR_EXPRESSION "service games run and are withdrawn"
      FAIL_REGULAR_EXPRESSION "FAIL:" LABELS gles TIMEOUT 300)
    # Every panel opened and closed twenty times over after a tapped year:
    # the live heap after the last round within 1 % of the one after the
    # tenth. (The full form, a 5-year career and 100 rounds, is the README's
    # command: too slow for CI's sanitized player.)
    add_test(NAME Player.KeepsTheHeapOverPanelRounds
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/PanelRounds.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/panel-rounds" 1 20)
    set_tests_properties(Player.KeepsTheHeapOverPanelRounds PROPERTIES PASS_REGULAR_EXPRESSION "the live heap keeps within 1 %"
      FAIL_REGULAR_EXPRESSION "FAIL:" LABELS gles TIMEOUT 600)
    # The careers on the real composition grow as the README says.
    add_test(NAME Player.CareersGrow
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/GrowingCareers.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/growing-careers")
    set_tests_properties(Player.CareersGrow PROPERTIES PASS_REGULAR_EXPRESSION "careers grow" FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 600)
    # Damaged player data ends the player with status 1 and a line naming the file and its fault.
    add_test(NAME Player.DamagedDataEndsThePlayer
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/DamagedPlayerData.sh" "$<TARGET_FILE:vezoz-player>"
              "${VZ_PLAYER_DATA_DIR}" "${CMAKE_BINARY_DIR}/Testing/damaged-player-data")
    set_tests_properties(Player.DamagedDataEndsThePlayer PROPERTIES PASS_REGULAR_EXPRESSION "damaged player data ends the player"
      FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 300)
    # Seeds 1 to 3 play the recorded careers (summaries and week hashes); a
    # change meant to alter them records them again with --record.
    add_test(NAME Player.SeededCareersAsRecorded
      COMMAND sh "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/SeededCareers.sh" "$<TARGET_FILE:vezoz-player>"
              "${CMAKE_BINARY_DIR}/Testing/seeded-careers"
              "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/data/seeded-careers.txt")
    set_tests_properties(Player.SeededCareersAsRecorded PROPERTIES PASS_REGULAR_EXPRESSION "seeded careers as recorded" FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 600)
    # A fresh build has no record of how long each test took, and ctest
    # starts the tests of a parallel run in the order of their cost: these
    # play whole careers, so they start first and the short tests fill the
    # other cores around them (about their seconds on one core of CI's build).
    set_tests_properties(Player.PlaysASeededYearOnTheBuiltData PROPERTIES COST 3)
    set_tests_properties(Player.CareersReplay PROPERTIES COST 60)
    set_tests_properties(Player.LoadedCareersPlayOn PROPERTIES COST 15)
    set_tests_properties(Player.StopAtSavesTheStartingGame PROPERTIES COST 5)
    set_tests_properties(Player.PlaysTheYearInAWindow PROPERTIES COST 10)
    set_tests_properties(Player.PlaysYearsByTaps PROPERTIES COST 70)
    set_tests_properties(Player.TapsOnFromADirectSave PROPERTIES COST 25)
    set_tests_properties(Player.RunsAndWithdrawsServiceGames PROPERTIES COST 15)
    set_tests_properties(Player.KeepsTheHeapOverPanelRounds PROPERTIES COST 90)
    set_tests_properties(Player.CareersGrow PROPERTIES COST 45)
    set_tests_properties(Player.DamagedDataEndsThePlayer PROPERTIES COST 15)
    set_tests_properties(Player.SeededCareersAsRecorded PROPERTIES COST 45)
  endif()
endif()
