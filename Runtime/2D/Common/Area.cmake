# The outline triangulation runs on the GLU polygon tessellator, opened at the
# first tessellation (PolygonTessellator.cpp): the area takes only its header.
