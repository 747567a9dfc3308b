# The drawing layer, and FreeType itself as the yardstick.
find_package(Freetype REQUIRED)
target_link_libraries(gdi_text_bench PRIVATE gdi Freetype::Freetype)
