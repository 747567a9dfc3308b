# The component bundle as built: exports, property list and resources.
if(TARGET stemvolta_component)
  add_test(NAME plugin_bundle_contents
           COMMAND ${PROJECT_SOURCE_DIR}/tests/plugin/check_bundle.sh
                   ${CMAKE_BINARY_DIR}/Stemvolta.component ${STEMVOLTA_BUNDLE_ID})
endif()
