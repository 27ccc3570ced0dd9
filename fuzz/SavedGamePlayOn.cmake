# A planted stall: a save that pauses the game is reported as a finding.
if(NOT VZ_FUZZ AND VZ_TESTS)
  add_test(NAME fuzz.SavedGamePlayOnReportsAStall
    COMMAND sh "${CMAKE_SOURCE_DIR}/fuzz/PlayOnStall.sh" "$<TARGET_FILE:${VZ_FUZZ_TARGET}>"
            "${CMAKE_SOURCE_DIR}/fuzz/corpus/SavedGamePlayOn/seed-1-year-1" "${CMAKE_BINARY_DIR}/Testing/play-on-stall")
  set_tests_properties(fuzz.SavedGamePlayOnReportsAStall PROPERTIES PASS_REGULAR_EXPRESSION "reports the stall"
    FAIL_REGULAR_EXPRESSION "FAIL:" TIMEOUT 120)
endif()
