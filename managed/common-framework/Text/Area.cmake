# The text appended to the device identifier before the device-bound
# preferences hash it into their scrambler key. Changing it makes the
# preferences of earlier builds unreadable.
set(VZ_DEVICE_PREFS_KEY_TEXT "TallowinCommonCore.DevicePrefs" CACHE STRING
  "Text of the build mixed into the device-bound preferences' scrambler key")
set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/DevicePrefs.cpp" APPEND PROPERTY
  COMPILE_DEFINITIONS "VZ_DEVICE_PREFS_KEY_TEXT=\"${VZ_DEVICE_PREFS_KEY_TEXT}\"")
