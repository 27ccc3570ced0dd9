# The window back end: SDL2 for the window and its events, EGL and OpenGL ES
# on Mesa for the contexts and the composition, libpng for the launch image.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_APPSHELL_WINDOW REQUIRED IMPORTED_TARGET sdl2 egl glesv2 libpng)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} PkgConfig::VZ_APPSHELL_WINDOW)
