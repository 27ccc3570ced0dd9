# Meshes with device buffers, and game objects with mesh renderers.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Mesh/Tests/MeshTestSupport.cpp Runtime/Graphics/Tests/RendererTestSupport.cpp)
