include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The shipped language tables for the careers' text check.
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/game/model/data/Tests/LanguageTableSupport.cpp")
