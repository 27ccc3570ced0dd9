include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
vz_test_support(${VZ_TEST_TARGET} game/flow/Tests/DirectorTestSupport.cpp)

# A first career through the game's screens in the player's window on an X
# server, started with `make window`'s switches and played by the screen
# script from an empty data folder; its screenshots stay in
# build/Testing/first-career/shots. A whole career drawn in software takes
# about a minute on a desktop and several on two busy cores.
add_test(NAME EndToEndFirstCareer
  COMMAND sh "${CMAKE_SOURCE_DIR}/game/ui/Tests/EndToEnd/FirstCareer.sh" "$<TARGET_FILE:vezoz-player>"
          "${CMAKE_BINARY_DIR}/Testing/first-career" "${CMAKE_SOURCE_DIR}/tools/window-switches.txt"
          "${CMAKE_SOURCE_DIR}/game/ui/Tests/EndToEnd/first-career.script" "${CMAKE_SOURCE_DIR}/game/ui/Tests/data")
set_tests_properties(EndToEndFirstCareer PROPERTIES RESOURCE_LOCK x_server LABELS window SKIP_RETURN_CODE 77 TIMEOUT 900 COST 35
  PASS_REGULAR_EXPRESSION "the first career plays through the screens" FAIL_REGULAR_EXPRESSION "FAIL:")
