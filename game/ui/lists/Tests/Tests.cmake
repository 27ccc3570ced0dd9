include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The shared widgets' test doubles: a director of one company, sprites by id.
vz_test_support(${VZ_TEST_TARGET} game/ui/widgets/Tests/GameWidgetTestSupport.cpp)
# The rules' world (catalogue, weekly processor) for the platform and offer rows.
vz_test_support(${VZ_TEST_TARGET} game/flow/Tests/DirectorTestSupport.cpp)
# The rows' shared test doubles: a recording platform purchase.
vz_test_support(${VZ_TEST_TARGET} game/ui/lists/Tests/ListRowTestSupport.cpp)
