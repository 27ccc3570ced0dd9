# The renderer tests' kinds, probes and object helpers.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Tests/RendererTestSupport.cpp)

# The game's first scene in a window on an X server, started with the
# switches `make window` uses.
add_test(NAME Camera.FirstSceneRunsOnScreen
  COMMAND sh "${CMAKE_SOURCE_DIR}/Runtime/Camera/Tests/FirstSceneOnScreen.sh" "$<TARGET_FILE:vezoz-player>"
          "${CMAKE_BINARY_DIR}/Testing/first-scene" "${CMAKE_SOURCE_DIR}/tools/window-switches.txt")
set_tests_properties(Camera.FirstSceneRunsOnScreen PROPERTIES PASS_REGULAR_EXPRESSION "the first scene runs on screen"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 LABELS window TIMEOUT 300)
