# The particle pictures are drawn on Mesa's software rasteriser through the
# OpenGL ES device (EGL surfaceless) with the engine's shaders from the
# build's own data folder.
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_PARTICLE_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_PARTICLE_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
# The particle module's four internal-call lists compile on the managed and
# the engine side, and a call whose arguments disagree with a list does not.
add_test(NAME Runtime/ParticleSystem.InternalCallLists.ParticleSystemModuleCompiles
  COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDE=${CMAKE_SOURCE_DIR}
          -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/compile/ParticleSystemLists.cxx
          -P ${CMAKE_SOURCE_DIR}/cmake/CompileCheck.cmake)
add_test(NAME Runtime/ParticleSystem.InternalCallLists.ParticleSystemModuleRefuses_WRONG_PARAMETER_TYPE
  COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDE=${CMAKE_SOURCE_DIR}
          -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/compile/ParticleSystemLists.cxx -DDEFINE=WRONG_PARAMETER_TYPE
          "-DEXPECT=invalid conversion|no matching function|cannot convert"
          -P ${CMAKE_SOURCE_DIR}/cmake/CompileCheck.cmake)
