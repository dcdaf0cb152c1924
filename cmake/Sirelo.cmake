# Helpers shared by the area folders. Area folders list their sources by glob so that work on
# different classes never edits the same build file.

# The area of the calling folder: its first folder below library/ (library/platform/ipp is "platform").
function(sirelo_current_area out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/library ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" area "${rel}")
  set(${out} ${area} PARENT_SCOPE)
endfunction()

# sirelo_area_library(<target> [SUBDIRS ...] [USES <areas>] [DEPS <outside libraries>] [EXCLUDE ...]):
# a static library of every .cpp in this folder (and the given sub-folders), include root library/.
# USES names the areas (folders below library/) whose headers this area may include; an area may
# also include what those areas use. scripts/check-layers reads the same USES line and fails when a
# file includes an area outside it, so an area's dependencies are written down once, here. Areas
# are added in dependency order (library/CMakeLists.txt), so a used area's targets already exist.
# Every dependency is PRIVATE: headers never include outside libraries, and static libraries still
# pass their link dependencies on.
function(sirelo_area_library name)
  cmake_parse_arguments(A "" "" "SUBDIRS;USES;DEPS;EXCLUDE" ${ARGN})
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
  sirelo_current_area(area)
  foreach(used ${A_USES})
    get_property(targets GLOBAL PROPERTY SIRELO_AREA_TARGETS_${used})
    if(NOT targets)
      message(FATAL_ERROR "${name}: area '${used}' has no library yet; add it before '${area}' in library/CMakeLists.txt")
    endif()
    target_link_libraries(${name} PRIVATE ${targets})
  endforeach()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY SIRELO_AREA_TARGETS_${area} ${name})
endfunction()

# sirelo_area_test(name DEPS ...): one GoogleTest binary of every .cpp in this folder,
# registered with CTest. Tests run from the source root with SIRELO_SOURCE_DIR set.
function(sirelo_area_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} YTestSupport GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Parsing GoogleTest and the standard headers took most of each test file's compile time; one
  # precompiled header per test binary parses them once.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <string> <vector> <cmath> <random>
    <thread> <cstring> <atomic> <algorithm> <functional> <filesystem>)
  # Line tables are enough for a failing test's or a sanitizer's stack; full debug information
  # doubled the test files' compile time.
  target_compile_options(${name} PRIVATE -g1)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Through the precompiled header GCC 12 no longer treats the standard library's inlined string
    # copies as system code and reports its known false bounds and overflow warnings on string concatenation.
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    if(CCACHE_PROGRAM)
      target_compile_options(${name} PRIVATE -fpch-preprocess)
    endif()
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SIRELO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" DISCOVERY_TIMEOUT 120)
endfunction()
