# stemvolta_library(name DEPS dep...)
#   A static library of every .cpp (and .mm where Objective-C++ is enabled) in
#   the calling folder; an interface library while the folder holds no source.
#   The .mm files compile with the caller's STEMVOLTA_OBJCXX_FLAGS, and the
#   library links STEMVOLTA_OBJCXX_LIBS (the folder's Objective-C frameworks).
#   Headers are included from the repository root: #include "toolkit/X.h".
function(stemvolta_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(objc_sources "")
  if(CMAKE_OBJCXX_COMPILER_LOADED)
    file(GLOB objc_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.mm)
  endif()
  if(sources OR objc_sources)
    add_library(${name} STATIC ${sources} ${objc_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(objc_sources)
      # Public: the .mm files of whatever links the library need them too.
      target_compile_options(${name} PUBLIC
                             $<$<COMPILE_LANGUAGE:OBJCXX>:${STEMVOLTA_OBJCXX_FLAGS}>)
      target_link_libraries(${name} PUBLIC ${STEMVOLTA_OBJCXX_LIBS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# stemvolta_tests(folder DEPS lib...)
#   One GoogleTest executable, <name>_tests, of every .cpp (and .mm where
#   Objective-C++ is enabled) in tests/<folder>.
function(stemvolta_tests folder)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(CMAKE_OBJCXX_COMPILER_LOADED)
    file(GLOB objc_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.mm)
    list(APPEND sources ${objc_sources})
  endif()
  if(NOT sources)
    return()
  endif()
  if(ARG_NAME)
    set(target ${ARG_NAME})
  else()
    string(REPLACE "/" "_" target ${folder})
    set(target ${target}_tests)
  endif()
  # The allocation counter replaces global operator new: linked as an object
  # into every test program so that the replacement is always taken.
  file(GLOB support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_executable(${target} ${sources} ${support})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} toolkit GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE STEMVOLTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
