# The device output opens SDL2 at run time (Outputs.cpp), so the layer takes
# only its headers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_AUDIOKIT_SDL REQUIRED IMPORTED_TARGET sdl2)
target_include_directories(${VZ_TARGET} ${VZ_TARGET_KIND}
  $<TARGET_PROPERTY:PkgConfig::VZ_AUDIOKIT_SDL,INTERFACE_INCLUDE_DIRECTORIES>)
