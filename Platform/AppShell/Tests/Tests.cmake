# GL runs on Mesa's software rasteriser: the same pixels every run.
set(VZ_TEST_PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")

# The window tests need an X server: under xvfb-run when no display is set,
# skipped with a message where none can start. Two xvfb-run -a started at once can
# pick the same display and one waits forever, so window tests share a lock.
add_test(NAME Platform/AppShell.WindowTestsUnderX
  COMMAND sh "${CMAKE_SOURCE_DIR}/Platform/AppShell/Tests/run-window-tests.sh" "$<TARGET_FILE:${VZ_TEST_TARGET}>" "Window*")
set_tests_properties(Platform/AppShell.WindowTestsUnderX PROPERTIES RESOURCE_LOCK x_server
  LABELS window SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")

# These tests push events through SDL themselves.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE PkgConfig::VZ_APPSHELL_SDL)
