# The settings-load tests write their "globalgamemanagers" files with the
# serialized-file writer of the tools layer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
# The procedural and immediate draw tests draw meshes on the mesh tests' device.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Mesh/Tests/MeshTestSupport.cpp)
