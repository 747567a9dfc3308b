# pixman is the yardstick of this benchmark only; nothing else links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(gui_bench PRIVATE raster PkgConfig::PIXMAN)
