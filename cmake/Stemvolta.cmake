# stemvolta_glob_sources(cpp_out objc_out folder [subdir...])
#   Sets cpp_out to every .cpp in folder, or in the given subfolders of it,
#   and objc_out to every .mm in them where Objective-C++ is enabled (else to
#   none); subfolder by subfolder, in the order given.
function(stemvolta_glob_sources cpp_out objc_out folder)
  set(dirs ${folder})
  if(ARGN)
    list(TRANSFORM ARGN PREPEND ${folder}/ OUTPUT_VARIABLE dirs)
  endif()
  set(cpp "")
  set(objc "")
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND cpp ${found})
    if(CMAKE_OBJCXX_COMPILER_LOADED)
      file(GLOB found CONFIGURE_DEPENDS ${dir}/*.mm)
      list(APPEND objc ${found})
    endif()
  endforeach()
  set(${cpp_out} ${cpp} PARENT_SCOPE)
  set(${objc_out} ${objc} PARENT_SCOPE)
endfunction()

# stemvolta_library(name [SUBDIRS dir...] DEPS dep...)
#   A static library of every .cpp (and .mm where Objective-C++ is enabled) in
#   the calling folder, or in the given subfolders of it; an interface library
#   while the folders hold no source.
#   The .mm files compile with the caller's STEMVOLTA_OBJCXX_FLAGS, and the
#   library links STEMVOLTA_OBJCXX_LIBS (the folder's Objective-C frameworks).
#   Headers are included from the repository root: #include "toolkit/X.h".
function(stemvolta_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  stemvolta_glob_sources(sources objc_sources ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_SUBDIRS})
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

# stemvolta_tests(folder [SUBDIRS dir...] DEPS lib...)
#   One GoogleTest executable, <name>_tests, of every .cpp (and .mm where
#   Objective-C++ is enabled) in tests/<folder>, or in the given subfolders
#   of it. Each test is a test of its own for CTest.
function(stemvolta_tests folder)
  cmake_parse_arguments(ARG "" "NAME" "SUBDIRS;DEPS" ${ARGN})
  stemvolta_glob_sources(sources objc_sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}
                         ${ARG_SUBDIRS})
  list(APPEND sources ${objc_sources})
  if(NOT sources)
    return()
  endif()
  if(ARG_NAME)
    set(target ${ARG_NAME})
  else()
    string(REPLACE "/" "_" target ${folder})
    set(target ${target}_tests)
  endif()
  # test_hooks is linked as objects (tests/support/CMakeLists.txt).
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} test_hooks test_support toolkit GTest::gtest
                        GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE STEMVOLTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
