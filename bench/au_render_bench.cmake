# The adapter's render benchmark opens the plug-in through its component
# entry and runs the shipped networks of the source tree's resources folder.
target_link_libraries(au_render_bench PRIVATE mac compat)
target_compile_definitions(au_render_bench PRIVATE
  STEMVOLTA_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/plugin/resources")
