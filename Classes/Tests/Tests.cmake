# The player runs here on data folders written with the serialized-file
# writer, with the player tests' fixtures.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Runtime/Misc/Player/Tests/PlayerTestSupport.cpp")
