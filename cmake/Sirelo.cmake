# Helpers shared by the area folders. Area folders list their sources by glob so that work on
# different classes never edits the same build file.

# sirelo_area_library(name [SUBDIRS ...] DEPS ...): a static library of every .cpp in this folder
# (and the given sub-folders), include root library/.
function(sirelo_area_library name)
  cmake_parse_arguments(A "" "" "SUBDIRS;DEPS;EXCLUDE" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d ${A_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(e ${A_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${e}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/library)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# sirelo_area_test(name DEPS ...): one GoogleTest binary of every .cpp in this folder,
# registered with CTest. Tests run from the source root with SIRELO_SOURCE_DIR set.
function(sirelo_area_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} YTestSupport GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SIRELO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" DISCOVERY_TIMEOUT 120)
endfunction()
