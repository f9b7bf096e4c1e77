# beatstage_test(NAME SOURCES... LIBS ... [FILTER gtest-filter]): one GoogleTest
# executable per library's test folder. FILTER keeps helper cases (run only as
# child processes of other tests) out of the CTest list.
function(beatstage_test name)
  cmake_parse_arguments(T "" "FILTER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Fixtures shared by the test folders.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set(filter_args)
  if(T_FILTER)
    set(filter_args TEST_FILTER ${T_FILTER})
  endif()
  # Runs of the game binary start from fresh data folders and cannot answer
  # the first-start data-sharing question: they play a player who said yes,
  # as every run did before there was a question; the ones about it set their own.
  # A property of its own: the discovered tests take only the first entry of
  # a ";" list, so it cannot join the ENVIRONMENT one.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${filter_args}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;BEATSTAGE_DATA_DIR=${CMAKE_BINARY_DIR}/test-data"
    ENVIRONMENT_MODIFICATION "BEATSTAGE_DATA_SHARING=set:yes"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
