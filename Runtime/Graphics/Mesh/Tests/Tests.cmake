# The vertex layout tests define the device's vertex declaration that the
# engine only declares; it must stay a global name, so the file compiles on
# its own.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/VertexLayoutTests.cpp" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The renderer tests' kinds, probes and object helpers.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Tests/RendererTestSupport.cpp)
