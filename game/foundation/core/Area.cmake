# The relative-time phrases are data (data/game/relative-time.json), compiled
# into the one file that reads them, so the table and the code never differ.
set(vz_relative_time_source "${CMAKE_SOURCE_DIR}/data/game/relative-time.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vz_relative_time_source}")
file(READ "${vz_relative_time_source}" vz_relative_time_text)
if(vz_relative_time_text MATCHES "\\)vzdata\"")
  message(FATAL_ERROR "${vz_relative_time_source}: the text may not hold the closing sequence )vzdata\"")
endif()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/game/foundation/core/RelativeTimeData.inc"
  CONTENT "R\"vzdata(@vz_relative_time_text@)vzdata\"\n" @ONLY)
set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/RelativeTimeText.cpp" APPEND PROPERTY INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/generated")
