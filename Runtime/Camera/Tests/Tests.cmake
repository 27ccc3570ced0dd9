# Most of the camera's tests draw on Mesa's software rasteriser: the program
# carries the GL tests' label.
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
# The renderer tests' kinds, probes and object helpers.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Tests/RendererTestSupport.cpp)
# The render-loop tests draw mesh renderers.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Mesh/Tests/MeshTestSupport.cpp)
# The camera's set-up, clears and sky, blits, image filters and GUI drawing
# are drawn on Mesa through the OpenGL ES device (EGL surfaceless, software
# rasteriser) with the shaders of the build's own data folder.
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_CAMERA_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_CAMERA_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)

# The game's first scene in a window on an X server, started with the
# switches `make window` uses.
add_test(NAME Camera.FirstSceneRunsOnScreen
  COMMAND sh "${CMAKE_SOURCE_DIR}/Runtime/Camera/Tests/FirstSceneOnScreen.sh" "$<TARGET_FILE:vezoz-player>"
          "${CMAKE_BINARY_DIR}/Testing/first-scene" "${CMAKE_SOURCE_DIR}/tools/window-switches.txt")
set_tests_properties(Camera.FirstSceneRunsOnScreen PROPERTIES RESOURCE_LOCK x_server PASS_REGULAR_EXPRESSION "the first scene runs on screen"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 LABELS window TIMEOUT 300)

# The player executable's pictures, offscreen and, under an X server, in its
# window (VZ_REGENERATE_FIRST_SCENE=1 writes data/first-scene.png again,
# VZ_REGENERATE_RENDER_CHECK=1 the builder's Tests/data/render-check.png).
add_dependencies(${VZ_TEST_TARGET} vezoz-player)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_EXECUTABLE="$<TARGET_FILE:vezoz-player>"
  VZ_RENDER_CHECK_DATA_DIR="${CMAKE_BINARY_DIR}/Data-render-check"
  VZ_RENDER_CHECK_LEVEL1_DATA_DIR="${CMAKE_BINARY_DIR}/Data-render-check-level1"
  VZ_RENDER_CHECK_METAL_DATA_DIR="${CMAKE_BINARY_DIR}/Data-render-check-metal"
  VZ_RENDER_CHECK_REFERENCE="${CMAKE_SOURCE_DIR}/tools/PlayerDataBuilder/Tests/data/render-check.png")
add_test(NAME Camera.PlayerPicturesUnderX
  COMMAND sh "${CMAKE_SOURCE_DIR}/Platform/AppShell/Tests/run-window-tests.sh" "$<TARGET_FILE:${VZ_TEST_TARGET}>" "PlayerPictures.Window*")
set_tests_properties(Camera.PlayerPicturesUnderX PROPERTIES RESOURCE_LOCK x_server LABELS window SKIP_RETURN_CODE 77 TIMEOUT 300 COST 15)
# The player's window resized as the window system resizes it, through sizes
# wider than the harness's usual screen.
add_test(NAME Camera.ResizedPlayerWindowUnderX
  COMMAND sh "${CMAKE_SOURCE_DIR}/Platform/AppShell/Tests/run-window-tests.sh" "$<TARGET_FILE:${VZ_TEST_TARGET}>"
          "PlayerPictures.ResizedWindow*" 1920x1200x24)
set_tests_properties(Camera.ResizedPlayerWindowUnderX PROPERTIES RESOURCE_LOCK x_server LABELS window SKIP_RETURN_CODE 77 TIMEOUT 300 COST 10)
