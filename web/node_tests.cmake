# The unit suites that need no window, fork, child process or GL, built from the desktop's test
# sources against this build's own engine and game objects and run under node (label web), so a
# difference of the platform (floating point, emscripten's older libc++) fails a test.
# Built by `scripts/web --tests` (target node_tests); not part of the page's build. Left out:
# window and platform_render (a window, GL), fuzz_regressions (its inputs come from the fuzz
# build), platform_profile (the benchmark's allocation counter; plays every level twice).
set(QW_NODE_SUITES platform platform_physics core path character autoplay camera car combat flow input
  level levels model platform_animation platform_audio platform_nav platform_services platform_ui
  pluggable_ai prototypes tutorial ui)
# Suites whose files define the same names in their anonymous namespaces.
set(QW_NODE_NOT_BATCHED combat level platform_animation platform_nav)

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# The tests' own code at -O0, as in the lean desktop presets; the engine and game they test keep
# the page's flags and objects.
set(QW_NODE_OPTIMIZE -O0)
file(GLOB_RECURSE QW_NODE_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(qw_node_support OBJECT EXCLUDE_FROM_ALL ${QW_NODE_SUPPORT})
target_link_libraries(qw_node_support PUBLIC quillway_platform gtest gmock)
target_include_directories(qw_node_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_precompile_headers(qw_node_support PRIVATE ${QW_PRECOMPILED} <gtest/gtest.h>)
target_compile_options(qw_node_support PRIVATE ${QW_NODE_OPTIMIZE})

# The host's environment reaches the program (TMPDIR, QW_CONTENT_DIR), as on the desktop.
find_program(QW_NODE node REQUIRED)
set(QW_NODE_PRE_JS "${CMAKE_SOURCE_DIR}/web/node_env.js")
add_custom_target(node_tests)
foreach(name ${QW_NODE_SUITES})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  set(target test_${name})
  add_executable(${target} EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(${target} PRIVATE qw_node_support gtest_main)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.h)
  qw_uses_game(uses_game ${sources} ${headers})
  if(uses_game)
    qw_link_game(${target})
  else()
    target_link_libraries(${target} PRIVATE quillway_platform)
  endif()
  target_precompile_headers(${target} REUSE_FROM qw_node_support)
  target_compile_options(${target} PRIVATE ${QW_NODE_OPTIMIZE})
  # A suite compiles as one file (40 % less time) unless its files share names.
  if(NOT name IN_LIST QW_NODE_NOT_BATCHED)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  target_link_options(${target} PRIVATE ${QW_NODE_OPTIMIZE} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 -sMAX_WEBGL_VERSION=2 "SHELL:--pre-js ${QW_NODE_PRE_JS}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${QW_NODE_PRE_JS}")
  # This node needs its fetch off to run emscripten 3.1.6's output.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/node-tests"
    CROSSCOMPILING_EMULATOR "${QW_NODE};--no-experimental-fetch")
  add_dependencies(node_tests ${target})
  # One node per suite; each its own temporary folder, as every program here has the same pid.
  set(tmp "${CMAKE_BINARY_DIR}/node-tests/tmp-${name}")
  file(MAKE_DIRECTORY "${tmp}")
  add_test(NAME web_node_${name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(web_node_${name} PROPERTIES LABELS web TIMEOUT 600
    ENVIRONMENT "QW_CONTENT_DIR=${CMAKE_SOURCE_DIR}/content;TMPDIR=${tmp}")
endforeach()
