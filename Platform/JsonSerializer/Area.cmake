# The serializer works on the managed runtime's reflection: the one other
# Platform layer it may use. nlohmann-json is header-only.
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} vz_platform_ManagedRuntime)
