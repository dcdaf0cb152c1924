# Helpers shared by the area folders. Area folders list their sources by glob so that work on
# different classes never edits the same build file.

# Unity (jumbo) builds: every library area and test binary compiles its sources in batches of
# SIRELO_UNITY_BATCH files, one compiler run per batch, which parses the shared headers once per
# batch instead of once per file (about half the CPU time of a cold build on two cores). A new
# file or area needs nothing: the helpers below turn it on. Sources in one batch share one
# translation unit, so names private to a file (anonymous namespaces, statics, file-level
# using-directives, macros) must not clash with another file's: give them names of their own or
# a namespace named after the file. Files with their own compile options (the SIMD builds) are
# never batched. -DSIRELO_UNITY=OFF builds file by file (to check that each file includes what it
# uses).
option(SIRELO_UNITY "Compile library areas and test binaries in batches (unity build)" ON)
# Test programs take larger batches: their code compiles unoptimised, so a batch's cost is mostly
# parsing the headers it shares, which a larger batch parses fewer times.
set(SIRELO_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
set(SIRELO_TEST_UNITY_BATCH 16 CACHE STRING "Source files per unity batch of a test program")
function(sirelo_unity target)
  cmake_parse_arguments(U "" "BATCH" "" ${ARGN})
  if(NOT U_BATCH)
    set(U_BATCH ${SIRELO_UNITY_BATCH})
  endif()
  if(SIRELO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${U_BATCH})
  endif()
endfunction()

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
  sirelo_unity(${name})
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

# The test binaries' settings, shared by every test binary and the test-support library (they all
# reuse one precompiled header, so all must compile with the same flags; -Winvalid-pch reports a
# binary that cannot use it).
# The test programs' own code compiles without optimisation: the library code a test checks keeps
# the build's level (-O2, or -O1 under the sanitizers), the tests themselves only drive it and
# spend their time in that code. Optimising the tests cost most of their compile time (under the
# sanitizers -O1 made it about 2.6 times that of -O0, -O2 in the plain build about twice).
set(SIRELO_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation level of the test programs' own code")
function(sirelo_test_compile_options name)
  # Line tables are enough for a failing test's or a sanitizer's stack; full debug information
  # doubled the test files' compile time.
  target_compile_options(${name} PRIVATE -g1 ${SIRELO_TEST_OPTIMIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Through the precompiled header GCC 12 no longer treats the standard library's inlined string
    # copies as system code and reports its known false bounds and overflow warnings on string concatenation.
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Winvalid-pch)
    # In a unity batch each test file is included, so GCC takes it for a header and warns about a
    # fixture of the file's anonymous namespace under the test classes of the file's own namespace.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    if(CCACHE_PROGRAM)
      target_compile_options(${name} PRIVATE -fpch-preprocess)
    endif()
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CCACHE_PROGRAM)
    # A clang precompiled header records its time of making, which ccache cannot hash.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# sirelo_add_test_binary(name [ENVIRONMENT var=value ...]): registers a GoogleTest binary with
# CTest, run from the source root with SIRELO_SOURCE_DIR set. Paths a test needs (modules it loads,
# files it reads) go in here as environment variables, never as compile definitions, so that the
# objects do not depend on where the tree is and a clone anywhere hits the compiler cache.
# Each binary is one CTest test that writes its cases' results to test-results/ in the build folder.
# With SIRELO_TEST_FORK_CASES (the plain build) the binary runs every case in a child forked before
# any case ran (tests/support/TestMain.cpp): cases cannot lean on each other's state, and no case pays
# a process start of its own, which had cost more CPU time than the plain cases themselves. Without
# it the cases share one process (the sanitized build). With SIRELO_TEST_PER_CASE every case is a
# CTest test of its own instead, in a process of its own (`ctest -R` per case, at that cost).
function(sirelo_add_test_binary name)
  cmake_parse_arguments(A "" "" "ENVIRONMENT" ${ARGN})
  # glibc's malloc asks for transparent huge pages where the kernel gives them on request: the
  # cases make hundreds of instances whose reserved delay rings (tens of megabytes each) are
  # cleared at set-up, and their page faults had been a third of the plain tests' CPU time. The
  # sanitizers' allocator does not read it.
  set(environment "SIRELO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${A_ENVIRONMENT} GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
  if(SIRELO_TEST_FORK_CASES)
    list(APPEND environment SIRELO_TEST_FORK_CASES=1)
  endif()
  if(NOT SIRELO_TEST_PER_CASE)
    add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${name}.xml
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 1800)
    return()
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS test_case)
  # gtest_discover_tests hands its PROPERTIES through a command line, which splits a list of
  # variables; a CTest include file that runs after the discovered tests sets them instead.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# sirelo_area_test(name DEPS ... [ENVIRONMENT var=value ...]): one GoogleTest binary of every .cpp
# in this folder, registered with CTest (sirelo_add_test_binary).
function(sirelo_area_test name)
  cmake_parse_arguments(A "" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} YTestSupport GTest::gtest GTest::gmock Threads::Threads)
  # Parsing GoogleTest and the standard headers took most of each test file's compile time: one
  # precompiled header, made once with the support tests (tests/support), serves every test binary.
  target_precompile_headers(${name} REUSE_FROM support_tests)
  sirelo_test_compile_options(${name})
  sirelo_unity(${name} BATCH ${SIRELO_TEST_UNITY_BATCH})
  sirelo_add_test_binary(${name} ENVIRONMENT ${A_ENVIRONMENT})
endfunction()
