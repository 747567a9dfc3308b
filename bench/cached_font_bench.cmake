# The drawing layer's own text drawing is the yardstick.
target_link_libraries(cached_font_bench PRIVATE raster gdi)
