# The rules every test uses, included by the top-level CMakeLists.txt before
# the layer, so that its internal modules can register their unit tests beside
# them. Unit tests run on the headless backend; desktop tests run under
# xvfb-run.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(prism_test_support INTERFACE)
target_include_directories(prism_test_support INTERFACE ${PRISM_ROOT}/tests)
target_link_libraries(prism_test_support INTERFACE prism_platform_testing)

# A GoogleTest executable of SOURCES linking LIBS, its cases discovered as
# tests. PRISM_TEST_DATA is DATA, by default the data folder beside the caller.
function(prism_test_executable name)
  cmake_parse_arguments(T "" "DATA" "SOURCES;LIBS" ${ARGN})
  if(NOT T_DATA)
    set(T_DATA ${CMAKE_CURRENT_SOURCE_DIR}/data)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main prism_warnings)
  target_compile_definitions(${name} PRIVATE PRISM_TEST_DATA="${T_DATA}"
                                             PRISM_SOURCE_ROOT="${PRISM_ROOT}"
                                             PRISM_XFILES_DIR="${PRISM_XFILES_DIR}")
  # A case that skips itself (GTEST_SKIP) is reported by CTest as skipped.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "PRISM_PLATFORM=headless" TIMEOUT 300
               SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

# prism_add_test(NAME SOURCES a.cpp b.cpp LIBS x y [DATA dir]): a test of the
# layer or the system, with the layer's test interface and tests/support.
function(prism_add_test name)
  cmake_parse_arguments(T "" "DATA" "SOURCES;LIBS" ${ARGN})
  prism_test_executable(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS} prism_test_support DATA ${T_DATA})
endfunction()

# prism_add_module_test(NAME SOURCES a.cpp LIBS module [DATA dir]): a unit test
# of one internal module of the layer, registered beside it. It links the
# module's target and nothing else of the layer; of tests/ it sees only the
# header-only writers in tests/support.
function(prism_add_module_test name)
  cmake_parse_arguments(T "" "DATA" "SOURCES;LIBS" ${ARGN})
  prism_test_executable(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS} DATA ${T_DATA})
  target_include_directories(${name} PRIVATE ${PRISM_ROOT}/tests)
endfunction()

# prism_add_desktop_test(NAME COMMAND cmd args...): runs under a fresh Xvfb server.
find_program(XVFB_RUN xvfb-run)
function(prism_add_desktop_test name)
  cmake_parse_arguments(T "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name}
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS desktop ENVIRONMENT "PRISM_PLATFORM=desktop")
endfunction()
