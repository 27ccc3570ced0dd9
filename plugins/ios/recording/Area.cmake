# The phone's recorder: Objective-C++ over the platform's recording and
# interface frameworks, built only when the build is for that platform.
if(CMAKE_SYSTEM_NAME STREQUAL "iOS")
  enable_language(OBJCXX)
  target_sources(${VZ_TARGET} PRIVATE "${CMAKE_CURRENT_LIST_DIR}/IosScreenRecorder.mm")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/IosScreenRecorder.mm" PROPERTIES COMPILE_OPTIONS "-fobjc-arc")
  target_link_libraries(${VZ_TARGET} PUBLIC "-framework ReplayKit" "-framework UIKit")
endif()
