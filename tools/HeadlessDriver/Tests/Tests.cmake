include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# Several of these play careers of many years: they start before the short
# tests of a parallel run (cmake/PlayerData.cmake says why).
set(VZ_TEST_PROPERTIES COST 10)

# The balance careers on twenty seeds per strategy as one test with the
# label "balance", to run them on their own (configure with
# -DVZ_BALANCE_FULL=ON, then ctest -L balance). The default run checks the
# same twenty seeds test by test.
option(VZ_BALANCE_FULL "Register the balance careers on twenty seeds (ctest -L balance)" OFF)
if(VZ_BALANCE_FULL)
  add_test(NAME tools/HeadlessDriver.BalanceCareersOnTwentySeeds
    COMMAND ${VZ_TEST_TARGET} --gtest_filter=BalanceCareerTest.*)
  set_tests_properties(tools/HeadlessDriver.BalanceCareersOnTwentySeeds PROPERTIES
    LABELS balance ENVIRONMENT VZ_BALANCE_SEEDS=20 TIMEOUT 7200)
endif()
