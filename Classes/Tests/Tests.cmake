# The player runs here on data folders written with the serialized-file
# writer, with the player tests' fixtures.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
vz_test_support(${VZ_TEST_TARGET} Runtime/Application/Player/Tests/PlayerTestSupport.cpp)
# The shell's tests answer the engine's surface calls themselves.
vz_test_support(${VZ_TEST_TARGET} Classes/Tests/RecordingEngineSurfaces.cpp)

# The player executable itself, copied where no data folder lies beside it
# (the build's own has one): the engine stage fails with its text and the
# process ends with status 1.
add_test(NAME Classes.PlayerExecutableWithoutDataEndsWithStatusOne
  COMMAND sh -c "d=$(mktemp -d) && cp \"$0\" \"$d/\" && \"$d/vezoz-player\" -batchmode -nographics; echo \"status $?\"; rm -rf \"$d\"" "$<TARGET_FILE:vezoz-player>")
set_tests_properties(Classes.PlayerExecutableWithoutDataEndsWithStatusOne PROPERTIES
  PASS_REGULAR_EXPRESSION "   engine intialization failed\n.*status 1" TIMEOUT 120)

# The shell tests also run the player executable as a process of its own.
add_dependencies(${VZ_TEST_TARGET} vezoz-player)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_EXECUTABLE="$<TARGET_FILE:vezoz-player>")

# The window shell's contexts run on Mesa's software rasteriser.
set(VZ_TEST_PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")

# The player in a window on an X server (xvfb-run when no display is set).
add_test(NAME Classes.WindowPlayerUnderX
  COMMAND sh "${CMAKE_SOURCE_DIR}/Platform/AppShell/Tests/run-window-tests.sh" "$<TARGET_FILE:${VZ_TEST_TARGET}>" "ShellTest.WindowPlayer*")
set_tests_properties(Classes.WindowPlayerUnderX PROPERTIES RESOURCE_LOCK x_server
  LABELS window SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")

# The main display's surface presented into a window on an X server.
add_test(NAME Classes.WindowDisplayUnderX
  COMMAND sh "${CMAKE_SOURCE_DIR}/Platform/AppShell/Tests/run-window-tests.sh" "$<TARGET_FILE:${VZ_TEST_TARGET}>" "WindowShellTest.WindowDisplay*")
set_tests_properties(Classes.WindowDisplayUnderX PROPERTIES RESOURCE_LOCK x_server
  LABELS window SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")

# The window shell tests push events through SDL themselves.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE PkgConfig::VZ_APPSHELL_SDL)
# The crash upload case posts to the web request tests' loopback server.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
