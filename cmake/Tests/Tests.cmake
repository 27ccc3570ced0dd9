# The leak check of the sanitized runs over a dynamic thread-local block that
# starts where the checker misreads its bounds (DynamicTlsProbe.cpp). The
# test takes the options of the run it is part of (make sanitize sets them),
# so it fails when they no longer keep the check safe there.
add_library(vz_dynamic_tls_library SHARED "${CMAKE_CURRENT_LIST_DIR}/DynamicTlsLibrary.cpp")
add_executable(DynamicTlsProbe "${CMAKE_CURRENT_LIST_DIR}/DynamicTlsProbe.cpp")
target_link_libraries(DynamicTlsProbe PRIVATE ${CMAKE_DL_LIBS})
# The probe carries the leak checker even where nothing of it is
# instrumented (a build that instruments only some folders).
target_link_options(DynamicTlsProbe PRIVATE -fsanitize=address)
add_dependencies(DynamicTlsProbe vz_dynamic_tls_library)
add_test(NAME Sanitizer.DynamicTls.ABlockWhoseBoundsTheCheckerMisreadsEndsTheCheckClean
  COMMAND DynamicTlsProbe $<TARGET_FILE:vz_dynamic_tls_library>)
