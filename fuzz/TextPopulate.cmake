# The dynamic font of the run is generated TrueType bytes.
target_sources(${VZ_FUZZ_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Modules/TextRendering/Tests/TtfWriter.cpp")
