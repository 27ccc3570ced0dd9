# The career world of the driver's tests, on the shipped content of the source tree.
target_sources(${VZ_FUZZ_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/CareerWorld.cpp"
  "${CMAKE_SOURCE_DIR}/testing/GameWorld.cpp")
target_compile_definitions(${VZ_FUZZ_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# A planted stall: a save that pauses the game is reported as a finding.
if(NOT VZ_FUZZ AND VZ_TESTS)
  add_test(NAME fuzz.SavedGamePlayOnReportsAStall
    COMMAND sh "${CMAKE_SOURCE_DIR}/fuzz/PlayOnStall.sh" "$<TARGET_FILE:${VZ_FUZZ_TARGET}>"
            "${CMAKE_SOURCE_DIR}/fuzz/corpus/SavedGamePlayOn/seed-1-year-1" "${CMAKE_BINARY_DIR}/Testing/play-on-stall")
  set_tests_properties(fuzz.SavedGamePlayOnReportsAStall PROPERTIES PASS_REGULAR_EXPRESSION "reports the stall"
    FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 120)
endif()
