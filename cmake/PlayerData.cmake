# The player's data folder, build/Data, made by tools/PlayerDataBuilder from
# the game's content under data/game. It runs again when the builder (and so
# any class it writes) or a content file changes; it leaves files whose bytes
# are unchanged alone, and the stamp keeps an unchanged input from running it.
if(TARGET PlayerDataBuilder)
  set(VZ_PLAYER_DATA_DIR "${CMAKE_BINARY_DIR}/Data")
  set(VZ_GAME_CONTENT_DIR "${CMAKE_SOURCE_DIR}/data/game")
  file(GLOB_RECURSE VZ_GAME_CONTENT CONFIGURE_DEPENDS "${VZ_GAME_CONTENT_DIR}/*")
  set(VZ_PLAYER_DATA_FILES
    "${VZ_PLAYER_DATA_DIR}/boot.config"
    "${VZ_PLAYER_DATA_DIR}/globalgamemanagers"
    "${VZ_PLAYER_DATA_DIR}/globalgamemanagers.assets"
    "${VZ_PLAYER_DATA_DIR}/vezoz default resources"
    "${VZ_PLAYER_DATA_DIR}/Resources/vezoz_builtin_extra"
    "${VZ_PLAYER_DATA_DIR}/level0"
    "${VZ_PLAYER_DATA_DIR}/sharedassets0.assets"
    "${VZ_PLAYER_DATA_DIR}/data.vezoz3d")
  set(stamp "${CMAKE_BINARY_DIR}/CMakeFiles/player-data.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS ${VZ_PLAYER_DATA_FILES}
    COMMAND PlayerDataBuilder "${VZ_GAME_CONTENT_DIR}" "${VZ_PLAYER_DATA_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS PlayerDataBuilder ${VZ_GAME_CONTENT}
    COMMENT "Building the player data in ${VZ_PLAYER_DATA_DIR}"
    VERBATIM)
  add_custom_target(player_data ALL DEPENDS "${stamp}")
endif()
