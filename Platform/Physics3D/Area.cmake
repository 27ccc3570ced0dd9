# The Bullet backend links Debian's Bullet (libbullet-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_PHYSICS3D_BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(${VZ_TARGET} PRIVATE PkgConfig::VZ_PHYSICS3D_BULLET)
