# The outline triangulation runs on the GLU polygon tessellator.
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} GLU)
