# AppKit (GNUstep) on an X server of its own: Objective-C++, the macOS host
# layer and the support library's Xvfb launcher. Not built without Objective-C++.
if(NOT CMAKE_OBJCXX_COMPILER_LOADED)
  set_target_properties(editor_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  return()
endif()
set_source_files_properties(${src} PROPERTIES LANGUAGE OBJCXX)
target_link_libraries(editor_bench PRIVATE mac)
