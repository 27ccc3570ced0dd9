# The game's name lists are data: data/game/names/<list>.txt, one entry a
# line, columns split by '|'. The lists that the code holds as fixed literals
# are compiled in from the same files, so the data builder's packed lists and
# the code never differ. Each list becomes
# <build>/generated/game/model/names/<list>.inc, in the model area beside the
# file that reads it.
set(vz_names_source "${CMAKE_SOURCE_DIR}/data/game/names")
set(vz_names_generated "${CMAKE_BINARY_DIR}/generated")
file(GLOB vz_name_lists CONFIGURE_DEPENDS "${vz_names_source}/*.txt")
foreach(vz_list IN LISTS vz_name_lists)
  get_filename_component(vz_stem "${vz_list}" NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vz_list}")
  file(READ "${vz_list}" vz_text)
  if(vz_text MATCHES "[\"\\\\;\r]")
    message(FATAL_ERROR "${vz_list}: a name list holds no '\"', '\\\\', ';' or carriage return")
  endif()
  string(REPLACE "\n" ";" vz_lines "${vz_text}")
  set(vz_body "")
  foreach(vz_line IN LISTS vz_lines)
    if(vz_line STREQUAL "")
      continue()
    endif()
    if(vz_line MATCHES "\\|")
      string(REPLACE "|" "\", u\"" vz_fields "${vz_line}")
      string(APPEND vz_body "{u\"${vz_fields}\"},\n")
    else()
      string(APPEND vz_body "u\"${vz_line}\",\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT "${vz_names_generated}/game/model/names/${vz_stem}.inc" CONTENT "${vz_body}" @ONLY)
endforeach()
# Only the file that holds the lists reads the generated folder.
set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/NameLists.cpp" APPEND PROPERTY INCLUDE_DIRECTORIES "${vz_names_generated}")
