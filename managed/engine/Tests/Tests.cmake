# Link checks of the layer direction: a unit of a managed layer links against
# the managed runtime alone, and the same unit calling the native engine does
# not (the layer libraries are built with --no-undefined). Only shared layer
# libraries make the check meaningful.
if(VZ_SHARED)
  # The probe is built as the suite's own units are: the build type's flags
  # and every option given to all targets (sanitizers, warnings, floating
  # point), so that under a sanitizer it links against instrumented layers
  # the way they do. "|" separates them: a sanitizer list has commas.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" vz_link_config)
  separate_arguments(vz_link_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${vz_link_config}}")
  get_directory_property(vz_link_compile_options DIRECTORY "${CMAKE_SOURCE_DIR}" COMPILE_OPTIONS)
  get_directory_property(vz_link_link_options DIRECTORY "${CMAKE_SOURCE_DIR}" LINK_OPTIONS)
  list(APPEND vz_link_flags ${vz_link_compile_options} ${vz_link_link_options})
  list(JOIN vz_link_flags "|" vz_link_flags)
  set(vz_link_source "${CMAKE_CURRENT_LIST_DIR}/link/CallsNative.cxx")
  set(vz_link_common -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDE=${CMAKE_SOURCE_DIR} -DSOURCE=${vz_link_source}
      "-DFLAGS=${vz_link_flags}" -P ${CMAKE_SOURCE_DIR}/cmake/LinkCheck.cmake)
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
