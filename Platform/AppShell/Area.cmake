# The window back end: SDL2 for the window and its events, EGL and OpenGL ES
# on Mesa for the contexts and the composition, libpng for the launch image.
# SDL2 is opened when a window is first needed (SdlLibrary.h), so the layer
# takes only its headers; a program that calls SDL itself (the window tests)
# links PkgConfig::VZ_APPSHELL_SDL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_APPSHELL_WINDOW REQUIRED IMPORTED_TARGET egl glesv2 libpng)
pkg_check_modules(VZ_APPSHELL_SDL REQUIRED IMPORTED_TARGET GLOBAL sdl2)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} PkgConfig::VZ_APPSHELL_WINDOW)
target_include_directories(${VZ_TARGET} ${VZ_TARGET_KIND}
  $<TARGET_PROPERTY:PkgConfig::VZ_APPSHELL_SDL,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(${VZ_TARGET} ${VZ_TARGET_KIND}
  $<TARGET_PROPERTY:PkgConfig::VZ_APPSHELL_SDL,INTERFACE_COMPILE_OPTIONS>)
