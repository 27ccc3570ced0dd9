# The tiled outlines of polygon colliders are merged with Clipper.
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} polyclipping)
