# The libraries of the browser build: the same targets the desktop build finds on the system,
# made from what scripts/web built into QW_WEB_PREFIX and from the header-only system packages.
set(QW_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Where scripts/web installed the web libraries")
if(NOT EXISTS "${QW_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${QW_WEB_PREFIX}: build with ./scripts/web")
endif()

# Host headers are off limits to the cross compiler; only the header-only packages are linked in.
set(QW_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${QW_WEB_INCLUDE}")
file(CREATE_LINK /usr/include/nlohmann "${QW_WEB_INCLUDE}/nlohmann" SYMBOLIC)
file(CREATE_LINK /usr/include/stb "${QW_WEB_INCLUDE}/stb" SYMBOLIC)

# pkg-config finds only host packages here; the build asks it for optional desktop tools.
find_package(PkgConfig QUIET)

function(qw_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  if(ARGN)
    set_target_properties(${name} PROPERTIES ${ARGN})
  endif()
endfunction()
qw_web_library(nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES "${QW_WEB_INCLUDE}")
qw_web_library(ZLIB::ZLIB INTERFACE_INCLUDE_DIRECTORIES "${QW_WEB_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${QW_WEB_PREFIX}/lib/libz.a")
qw_web_library(SDL2::SDL2 INTERFACE_LINK_LIBRARIES "${QW_WEB_PREFIX}/lib/libSDL2.a")
# Both <SDL2/SDL.h> and <SDL.h>, as the desktop's SDL2 target offers.
set_property(TARGET SDL2::SDL2 PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${QW_WEB_PREFIX}/include" "${QW_WEB_PREFIX}/include/SDL2")
# The browser's WebGL2 stands in for libepoxy and EGL; the frame runs without threads.
qw_web_library(PkgConfig::EPOXY)
qw_web_library(OpenGL::EGL)
qw_web_library(Threads::Threads)

# stb's implementation, which the desktop takes from the system's shared library.
add_library(qw_web_stb STATIC ${CMAKE_SOURCE_DIR}/web/stb_implementation.c)
target_include_directories(qw_web_stb SYSTEM PUBLIC "${QW_WEB_INCLUDE}/stb")
qw_web_library(PkgConfig::STB INTERFACE_LINK_LIBRARIES qw_web_stb)

set(BULLET_INCLUDE_DIRS "${QW_WEB_PREFIX}/include/bullet")
set(BULLET_LIBRARIES "${QW_WEB_PREFIX}/lib/libBulletDynamics.a" "${QW_WEB_PREFIX}/lib/libBulletCollision.a"
  "${QW_WEB_PREFIX}/lib/libLinearMath.a")
set(RECAST_INCLUDE_DIR "${QW_WEB_PREFIX}/include/recastnavigation")
set(RECAST_LIB "${QW_WEB_PREFIX}/lib/libRecast.a")
set(DETOUR_LIB "${QW_WEB_PREFIX}/lib/libDetour.a")

# Exceptions are off by default in emscripten; the content code catches the JSON parser's.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The page: index.html and its script beside the game's .js, .wasm and the preloaded content.
function(qw_web_page target)
  set(out "${CMAKE_BINARY_DIR}/../web")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${out}")
  target_link_options(${target} PRIVATE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
  # SDL's audio needs two library functions emscripten's own SDL port adds; in a response file,
  # as Ninja and the shell would eat their dollar signs.
  file(WRITE "${CMAKE_BINARY_DIR}/web-audio.rsp" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]")
  target_link_options(${target} PRIVATE "@${CMAKE_BINARY_DIR}/web-audio.rsp")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/content")
  # Then packaged for installing and offline play: icons, service worker, compressed copies.
  find_program(QW_NODE node REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
      ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest "${out}/"
    COMMAND ${QW_NODE} ${CMAKE_SOURCE_DIR}/web/package.mjs "${out}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html
    ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/sw.js
    ${CMAKE_SOURCE_DIR}/web/package.mjs ${CMAKE_SOURCE_DIR}/web/icon.mjs)
endfunction()

# The page in headless chromium (web/browser_test.mjs), one browser at a time.
enable_testing()
foreach(mode touch autoplay saves home screens)
  add_test(NAME web_page_${mode} COMMAND node ${CMAKE_SOURCE_DIR}/web/browser_test.mjs ${mode}
    ${CMAKE_SOURCE_DIR}/build/web ${CMAKE_BINARY_DIR}/browser/${mode})
  set_tests_properties(web_page_${mode} PROPERTIES LABELS web TIMEOUT 600 RESOURCE_LOCK browser)
endforeach()
# Lighthouse's mobile audit of the served page; its scores are recorded in docs/performance.md.
add_test(NAME web_lighthouse COMMAND node ${CMAKE_SOURCE_DIR}/web/lighthouse_test.mjs ${CMAKE_SOURCE_DIR}/build/web
  ${CMAKE_BINARY_DIR}/browser/lighthouse)
set_tests_properties(web_lighthouse PROPERTIES LABELS web TIMEOUT 600 RESOURCE_LOCK browser)
