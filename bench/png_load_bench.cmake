# libpng's simplified reader is the yardstick.
find_package(PNG REQUIRED)
target_link_libraries(png_load_bench PRIVATE raster PNG::PNG)
target_compile_definitions(png_load_bench PRIVATE STEMVOLTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
