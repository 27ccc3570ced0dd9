# The build's own data folder (cmake/PlayerData.cmake), made from data/game
# before these tests run.
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data"
  VZ_GAME_CONTENT_DIR="${CMAKE_SOURCE_DIR}/data/game" VZ_RENDER_CHECK_DATA_DIR="${CMAKE_BINARY_DIR}/Data-render-check"
  VZ_WIDGET_CHECK_DATA_DIR="${CMAKE_BINARY_DIR}/Data-widget-check"
  VZ_ENGINE_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders")
# The folders the tests read, built by the builder from the fixture content
# under Tests/data/game once a build (every test runs as a process of its
# own, and building them in each took four builds a test, most of the
# program's time): the loose files as the build writes them (also the
# application folder of every player started here), a big-endian copy read
# through the type trees, and "data.vezoz3d" alone. A test that writes makes
# a folder of its own.
set(fixture_content "${CMAKE_CURRENT_LIST_DIR}/data/game")
set(fixture_root "${CMAKE_BINARY_DIR}/Data-builder-tests")
file(GLOB_RECURSE fixture_inputs CONFIGURE_DEPENDS "${fixture_content}/*")
set(fixture_stamp "${CMAKE_BINARY_DIR}/CMakeFiles/player-data-builder-tests.stamp")
add_custom_command(
  OUTPUT "${fixture_stamp}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${fixture_root}"
  COMMAND PlayerDataBuilder "${fixture_content}" "${fixture_root}/Loose/Data"
  COMMAND PlayerDataBuilder --big-endian "${fixture_content}" "${fixture_root}/BigEndian/Data"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${fixture_root}/ArchiveOnly/Data"
  COMMAND ${CMAKE_COMMAND} -E copy "${fixture_root}/Loose/Data/data.vezoz3d" "${fixture_root}/ArchiveOnly/Data/data.vezoz3d"
  COMMAND ${CMAKE_COMMAND} -E touch "${fixture_stamp}"
  DEPENDS PlayerDataBuilder ${fixture_inputs}
  COMMENT "Building the data builder tests' folders in ${fixture_root}"
  VERBATIM)
add_custom_target(player_data_builder_tests DEPENDS "${fixture_stamp}")
add_dependencies(${VZ_TEST_TARGET} player_data_builder_tests)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_BUILDER_TEST_FOLDERS="${fixture_root}")
# The engine's shaders are drawn on Mesa through the OpenGL ES device, over
# EGL surfaceless.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesEglShell.cpp)
# Each test starts the player or builds data with the builder: they start
# before the short tests of a parallel run (cmake/PlayerData.cmake says why).
set(VZ_TEST_PROPERTIES COST 3)
