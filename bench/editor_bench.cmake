# AppKit (GNUstep) on an X server of its own: Objective-C++, the macOS host
# layer and the test's Xvfb launcher. Not built without Objective-C++.
if(NOT CMAKE_OBJCXX_COMPILER_LOADED)
  set_target_properties(editor_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  return()
endif()
set_source_files_properties(${src} PROPERTIES LANGUAGE OBJCXX)
target_sources(editor_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/mac/cocoa/XvfbDisplay.cpp
               ${PROJECT_SOURCE_DIR}/tools/host/XvfbServer.cpp)
# The launcher ties Xvfb to the program with the tools' signal helpers.
target_link_libraries(editor_bench PRIVATE mac tool_output)
