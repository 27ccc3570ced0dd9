# The engine-calls check's self-test: two small object trees, compiled here,
# one whose engine file calls a function only a module file defines (the
# check must fail and name it) and one whose engine file calls only itself
# and an allowed entry point (the check must pass).
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DWORK=... -P EngineCallsSelfTest.cmake

function(compile_tree tree engine_source module_source)
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}/src/Runtime/Area" "${tree}/src/Modules/Area" "${tree}/src/cmake"
       "${tree}/obj/Runtime/Area" "${tree}/obj/Modules/Area")
  file(COPY "${SOURCE_DIR}/cmake/engine-calls-allowed.txt" DESTINATION "${tree}/src/cmake")
  file(WRITE "${tree}/src/Runtime/Area/Engine.cpp" "${engine_source}")
  file(WRITE "${tree}/src/Modules/Area/Module.cpp" "${module_source}")
  foreach(pair "Runtime/Area/Engine" "Modules/Area/Module")
    execute_process(COMMAND "${COMPILER}" -c "${tree}/src/${pair}.cpp" -o "${tree}/obj/${pair}.cpp.o"
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "could not compile ${pair}.cpp:\n${errors}")
    endif()
  endforeach()
endfunction()

function(run_check tree out_result out_output)
  execute_process(COMMAND bash "${SOURCE_DIR}/cmake/check-engine-calls.sh" "${tree}/obj" "${tree}/src"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# A planted call up: the engine's file names a module's function.
compile_tree("${WORK}/up"
  "void ModuleOnlyFunction(int);\nvoid EngineFunction() { ModuleOnlyFunction(1); }\n"
  "void ModuleOnlyFunction(int) {}\nvoid EngineFunction();\nvoid ModuleCallsDown() { EngineFunction(); }\n")
run_check("${WORK}/up" result output)
if(result EQUAL 0 OR NOT output MATCHES "Runtime/Area/Engine.cpp.o uses ModuleOnlyFunction\\(int\\)")
  message(FATAL_ERROR "the planted call up was not found (exit ${result}):\n${output}")
endif()

# Calls down and an allowed entry point pass.
compile_tree("${WORK}/down"
  "void RegisterModuleTypes();\nvoid EngineFunction() {}\nvoid Start() { RegisterModuleTypes(); }\n"
  "void EngineFunction();\nvoid RegisterModuleTypes() { EngineFunction(); }\n")
run_check("${WORK}/down" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "calls down and an allowed entry point were refused (exit ${result}):\n${output}")
endif()
message(STATUS "the engine-calls check finds a planted call up and passes calls down")
