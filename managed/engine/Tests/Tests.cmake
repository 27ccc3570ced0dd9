# Link checks of the layer direction: a unit of a managed layer links against
# the managed runtime alone, and the same unit calling the native engine does
# not (the layer libraries are built with --no-undefined). Only shared layer
# libraries make the check meaningful.
if(VZ_SHARED)
  set(vz_link_flags "")
  if(VZ_SANITIZE)
    set(vz_link_flags "-fsanitize=${VZ_SANITIZE}")
  endif()
  set(vz_link_source "${CMAKE_CURRENT_LIST_DIR}/link/CallsNative.cxx")
  set(vz_link_common -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDE=${CMAKE_SOURCE_DIR} -DSOURCE=${vz_link_source}
      -DFLAGS=${vz_link_flags} -P ${CMAKE_SOURCE_DIR}/cmake/LinkCheck.cmake)
  add_test(NAME managed/engine.LayerLink.ManagedUnitLinksAgainstTheManagedRuntime
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/link-checks/managed-only.so
            -DLIBRARIES=$<TARGET_FILE:vz_platform_ManagedRuntime> ${vz_link_common})
  add_test(NAME managed/engine.LayerLink.NativeCallFromAManagedUnitDoesNotLink
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/link-checks/native-call.so -DDEFINE=CALL_NATIVE
            -DLIBRARIES=$<TARGET_FILE:vz_platform_ManagedRuntime> "-DEXPECT=undefined (reference to|symbol:) .*ReportLogEntry"
            ${vz_link_common})
  # The same call links once the engine is there: the refusal above is the
  # layer's, not a fault of the unit.
  add_test(NAME managed/engine.LayerLink.NativeCallLinksWithTheEngine
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/link-checks/with-engine.so -DDEFINE=CALL_NATIVE
            "-DLIBRARIES=$<TARGET_FILE:vz_platform_ManagedRuntime>,$<TARGET_FILE:vz_engine>" ${vz_link_common})
endif()
