# The screen checks run the player offscreen on Mesa's software rasteriser:
# the program carries the GL tests' label. VZ_REGENERATE_SCREENS=1 writes
# the reference screenshots under Tests/data again.
# Each check starts a player: they start before the short tests of a
# parallel run (cmake/PlayerData.cmake says why).
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" COST 4)
add_dependencies(${VZ_TEST_TARGET} vezoz-player player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_EXECUTABLE="$<TARGET_FILE:vezoz-player>"
  VZ_WIDGET_CHECK_DATA_DIR="${CMAKE_BINARY_DIR}/Data-widget-check" VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")

# The same screen check in the player's window on an X server (xvfb-run when
# no display is set): the engine's capture there gives the offscreen picture.
add_test(NAME tools/ScreenScript.PlayerScreensUnderX
  COMMAND sh "${CMAKE_SOURCE_DIR}/Platform/AppShell/Tests/run-window-tests.sh" "$<TARGET_FILE:${VZ_TEST_TARGET}>" "PlayerScreens.Window*")
set_tests_properties(tools/ScreenScript.PlayerScreensUnderX PROPERTIES RESOURCE_LOCK x_server
  LABELS window SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
