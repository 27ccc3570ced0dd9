# The screen checks run the player offscreen on Mesa's software rasteriser:
# the program carries the GL tests' label. VZ_REGENERATE_SCREENS=1 writes
# the reference screenshots under Tests/data again.
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
add_dependencies(${VZ_TEST_TARGET} vezoz-player player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_EXECUTABLE="$<TARGET_FILE:vezoz-player>"
  VZ_WIDGET_CHECK_DATA_DIR="${CMAKE_BINARY_DIR}/Data-widget-check")
