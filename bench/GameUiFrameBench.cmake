# The player program it starts, and its data.
if(TARGET vezoz-player)
  target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_PLAYER_PATH="$<TARGET_FILE:vezoz-player>")
  add_dependencies(${VZ_BENCH_TARGET} vezoz-player)
  if(TARGET player_data)
    add_dependencies(${VZ_BENCH_TARGET} player_data)
  endif()
else()
  target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_PLAYER_PATH="vezoz-player")
endif()

# Dear ImGui is only the yardstick of this benchmark (libimgui-dev: a static
# library with its OpenGL ES 3 back end); the engine never links it.
find_path(VZ_IMGUI_INCLUDE imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(VZ_IMGUI_LIB NAMES libimgui.a imgui REQUIRED)
find_library(VZ_STB_LIB NAMES stb REQUIRED)
target_include_directories(${VZ_BENCH_TARGET} SYSTEM PRIVATE "${VZ_IMGUI_INCLUDE}")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE "${VZ_IMGUI_LIB}" "${VZ_STB_LIB}" ${CMAKE_DL_LIBS})
