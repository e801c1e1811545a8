# qelvio_add_test(<name> [WITHOUT_QT] SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers each of its tests with CTest.
# Widget tests run on Qt's offscreen platform so no display is needed; WITHOUT_QT gives
# GoogleTest's own main, for code that has no Qt at all.
function(qelvio_add_test name)
  cmake_parse_arguments(ARG "WITHOUT_QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qelvio_test_helpers GTest::gtest GTest::gmock)
  if(ARG_WITHOUT_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  elseif(NOT ARG_SOURCES MATCHES "Main\\.cpp")
    target_link_libraries(${name} PRIVATE qelvio_test_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# qelvio_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(qelvio_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
