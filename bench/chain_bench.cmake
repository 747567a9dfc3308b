# The chain benchmark drives the plug-in through the tests' host stand-in and
# runs the shipped networks of the source tree's resources folder.
target_link_libraries(chain_bench PRIVATE plugin framework toolkit nn compat)
target_compile_definitions(chain_bench PRIVATE
  STEMVOLTA_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/plugin/resources")
