# The authored game scene: built in the test process from the assembled content
# folder (GameSceneTest.cpp, in game_tests), and played by the real game binary,
# headless and scripted (the *RunTest.cpp files, in game_run_tests) and in a
# window under a virtual X server.
if(NOT DEFINED BEATSTAGE_GAME_CONTENT)
  return()
endif()

target_compile_definitions(game_tests PRIVATE GAME_CONTENT_DIR="${BEATSTAGE_GAME_CONTENT}")
add_dependencies(game_tests game_content)

set(GAME_SCENE_SHOTS ${CMAKE_CURRENT_BINARY_DIR}/scene-shots)
if(RUN_TEST_SOURCES)
  # The real game's lock list download is served from a loopback HTTP server.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  beatstage_test(game_run_tests SOURCES ${RUN_TEST_SOURCES}
    LIBS game nlohmann_json::nlohmann_json PkgConfig::HTTPLIB ssl crypto z brotlidec brotlienc)
  target_compile_definitions(game_run_tests PRIVATE
    TEST_CONTENT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/content"
    GAME_CONTENT_DIR="${BEATSTAGE_GAME_CONTENT}"
    GAME_SCRIPTS_DIR="${PROJECT_SOURCE_DIR}/content/scripts"
    GAME_SCENE_SHOTS_DIR="${GAME_SCENE_SHOTS}"
    BEATSTAGE_BINARY="$<TARGET_FILE:beatstage>"
    LOG_SERVER_BINARY="$<TARGET_FILE:log_server>")
  add_dependencies(game_run_tests beatstage game_content log_server)

  # The game beside the reference session service (tools/session_server on the
  # npm socket.io package that scripts/install-deps.sh --test installs).
  find_program(NODE_EXECUTABLE node)
  target_include_directories(game_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/sdk/server)
  target_compile_definitions(game_run_tests PRIVATE
    NODE_EXECUTABLE="$<$<BOOL:${NODE_EXECUTABLE}>:${NODE_EXECUTABLE}>"
    SESSION_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tools/session_server/session_server.js"
    SESSION_SERVER_NODE_PATH="${PROJECT_BINARY_DIR}/npm/node_modules")
endif()

# The first session in a real window on a virtual X server, on the real clock.
# Leak checks are off for this run, as for the demo's: the X and GL client
# libraries keep allocations until exit.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(GAME_SCENE_WINDOW_DATA ${GAME_SCENE_SHOTS}/window)
  add_test(NAME GameScene.first_play_in_window_under_xvfb
    COMMAND sh -c "rm -rf \"$1\" && \"$2\" -a -s '-screen 0 1280x720x24' \"$3\" --frames 900 --script \"$4\" --data-dir \"$1\" && test -f \"$1/screenshot2.png\""
            sh ${GAME_SCENE_WINDOW_DATA} ${XVFB_RUN} $<TARGET_FILE:beatstage>
            ${PROJECT_SOURCE_DIR}/content/scripts/game-first-play.input)
  set_tests_properties(GameScene.first_play_in_window_under_xvfb PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;SDL_AUDIODRIVER=dummy;BEATSTAGE_DATA_SHARING=yes"
    TIMEOUT 300)
endif()
