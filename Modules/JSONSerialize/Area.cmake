# The JSON library's internal stack adds offsets to its null start pointer
# before its first allocation; the undefined-behaviour sanitizer's pointer
# check would stop every parse and write. That one check is left out for the
# sources that instantiate the library's parser and writers.
if(VZ_SANITIZE MATCHES "undefined" OR (VZ_FUZZ AND VZ_FUZZ_SANITIZE MATCHES "undefined"))
  file(GLOB vz_json_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
  set_source_files_properties(${vz_json_sources} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=pointer-overflow")
endif()
