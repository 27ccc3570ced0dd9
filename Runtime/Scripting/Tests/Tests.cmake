# Build checks of the internal-call lists: each side compiles as written, and
# a misspelled member or a wrong parameter type is a compile error. Each
# check is "side|fault|what the compiler must say" (alternatives with "|").
set(vz_icall_checks
  "ManagedSide|MISSPELLED_MEMBER|get_cuont.* is not a member|no member named .*get_cuont"
  "ManagedSide|WRONG_PARAMETER_TYPE|invalid conversion from .*mrt::Object\\*.* to .*mrt::String\\*|no matching function"
  "NativeSide|MISSPELLED_MEMBER|set_cuont.*(should have been declared inside|does not match any declaration|no declaration matches)"
  "NativeSide|WRONG_PARAMETER_TYPE|set_count.*float.*(should have been declared inside|does not match any declaration|no declaration matches)"
  "NativeSide|WRONG_PARAMETER_TYPE_UNQUALIFIED|no matching function for call to .*RegisterIcall")
foreach(side ManagedSide NativeSide)
  add_test(NAME Runtime/Scripting.InternalCallLists.${side}Compiles
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDE=${CMAKE_SOURCE_DIR}
            -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/compile/${side}.cxx
            -P ${CMAKE_SOURCE_DIR}/cmake/CompileCheck.cmake)
endforeach()
foreach(check IN LISTS vz_icall_checks)
  string(REPLACE "|" ";" parts "${check}")
  list(POP_FRONT parts side fault)
  list(JOIN parts "|" expect)
  add_test(NAME Runtime/Scripting.InternalCallLists.${side}Refuses_${fault}
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDE=${CMAKE_SOURCE_DIR}
            -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/compile/${side}.cxx -DDEFINE=${fault} "-DEXPECT=${expect}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CompileCheck.cmake)
endforeach()
