# The window back end: SDL2 for the window and its events, EGL and OpenGL ES
# on Mesa for the contexts and the composition, libpng for the launch image.
# SDL2 is opened when a window is first needed (SdlLibrary.h), and EGL with
# OpenGL ES when the first GL display is made (GLLibrary.h), so the layer
# takes only their headers; a program that calls them itself (the window and
# GL tests) links PkgConfig::VZ_APPSHELL_SDL, PkgConfig::VZ_APPSHELL_GL or EGL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_APPSHELL_WINDOW REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VZ_APPSHELL_SDL REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(VZ_APPSHELL_GL REQUIRED IMPORTED_TARGET GLOBAL egl glesv2)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} PkgConfig::VZ_APPSHELL_WINDOW)
foreach(headers IN ITEMS PkgConfig::VZ_APPSHELL_SDL PkgConfig::VZ_APPSHELL_GL)
  target_include_directories(${VZ_TARGET} ${VZ_TARGET_KIND}
    $<TARGET_PROPERTY:${headers},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${VZ_TARGET} ${VZ_TARGET_KIND}
    $<TARGET_PROPERTY:${headers},INTERFACE_COMPILE_OPTIONS>)
endforeach()
