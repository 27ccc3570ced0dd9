# The build's own data folder (cmake/PlayerData.cmake), made from data/game
# before these tests run.
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data"
  VZ_GAME_CONTENT_DIR="${CMAKE_SOURCE_DIR}/data/game" VZ_RENDER_CHECK_DATA_DIR="${CMAKE_BINARY_DIR}/Data-render-check"
  VZ_WIDGET_CHECK_DATA_DIR="${CMAKE_BINARY_DIR}/Data-widget-check"
  VZ_ENGINE_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders")
# The engine's shaders are drawn on Mesa through the OpenGL ES device, over
# EGL surfaceless.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesEglShell.cpp)
# Each test builds data with the builder: they start before the short
# tests of a parallel run (cmake/PlayerData.cmake says why).
set(VZ_TEST_PROPERTIES COST 3)
