# OpenBLAS is the yardstick of this benchmark only; nothing else links it.
find_library(OPENBLAS openblas REQUIRED)
target_link_libraries(nn_bench PRIVATE ${OPENBLAS})
# The shipped networks of the source tree's resources folder.
target_compile_definitions(nn_bench PRIVATE
  STEMVOLTA_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/plugin/resources")
