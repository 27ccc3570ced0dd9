# Leak detection's own check under the address sanitizer (Tests/leak/LeakProbe.cxx):
# a cycle left standing must be reported, and the same world disposed must
# leave nothing behind.
if(VZ_SANITIZE MATCHES "address")
  add_executable(Platform_Injection_LeakProbe "${CMAKE_CURRENT_LIST_DIR}/leak/LeakProbe.cxx")
  target_link_libraries(Platform_Injection_LeakProbe PRIVATE vz_platform_Injection)
  # The probe carries the leak detector even where its library is not
  # instrumented (a build that instruments only some folders).
  target_link_options(Platform_Injection_LeakProbe PRIVATE -fsanitize=address)
  add_test(NAME Platform/Injection.LeakProbe.ACycleLeftStandingIsReported
    COMMAND Platform_Injection_LeakProbe cycle)
  # The report is what passes it: a crash or a wrong exit alone does not.
  set_tests_properties(Platform/Injection.LeakProbe.ACycleLeftStandingIsReported PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1"
    PASS_REGULAR_EXPRESSION "the director is still held \\(a cycle\\).*LeakSanitizer: detected memory leaks")
  add_test(NAME Platform/Injection.LeakProbe.ADisposedWorldLeavesNothing
    COMMAND Platform_Injection_LeakProbe disposed)
  set_tests_properties(Platform/Injection.LeakProbe.ADisposedWorldLeavesNothing PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endif()
