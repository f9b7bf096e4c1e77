# The WebAssembly build (emcmake; see scripts/web.sh). The libraries the game
# links were built for WebAssembly into BEATSTAGE_WEB_PREFIX; here they get the
# target names the desktop build finds them under, so the libraries' own lists
# stay as they are. What the browser does itself (HTTP, WebSocket, TLS) needs
# no library at all.
set(BEATSTAGE_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "where scripts/web.sh installed the WebAssembly builds of SDL2, SDL2_ttf, FreeType and libcrypto")
set(_web_lib ${BEATSTAGE_WEB_PREFIX}/lib)
set(_web_include ${BEATSTAGE_WEB_PREFIX}/include)
foreach(library libSDL2.a libSDL2_ttf.a libfreetype.a libcrypto.a)
  if(NOT EXISTS ${_web_lib}/${library})
    message(FATAL_ERROR "${_web_lib}/${library} is missing: run scripts/web.sh, which builds it")
  endif()
endforeach()

set(BEATSTAGE_TESTS OFF)
set(BEATSTAGE_BENCHMARKS OFF)
# Exceptions carry the game's errors (content, data blocks) as on the desktop;
# emscripten's default ignores them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(SDL2::SDL2 INTERFACE IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web_include}/SDL2;${_web_include}"
  INTERFACE_LINK_LIBRARIES ${_web_lib}/libSDL2.a)
add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${_web_include}/SDL2
  INTERFACE_LINK_LIBRARIES "${_web_lib}/libSDL2_ttf.a;${_web_lib}/libfreetype.a;SDL2::SDL2")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_web_include}/json)
add_library(OpenSSL::Crypto INTERFACE IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${_web_include}/crypto
  INTERFACE_LINK_LIBRARIES ${_web_lib}/libcrypto.a)
# stb's implementations live in libstb on Debian; here one translation unit
# of the engine compiles them (engine/src/web/StbImplementation.cpp).
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_web_include}/stb)
# Served by the browser: fetch for HTTP, its WebSocket and TLS for the socket
# client, no threads.
foreach(target CURL::libcurl OpenSSL::SSL Boost::headers Threads::Threads)
  add_library(${target} INTERFACE IMPORTED)
endforeach()

# <coroutine> under its standard name (see the header).
include_directories(BEFORE ${PROJECT_SOURCE_DIR}/cmake/web-include)

# What a phone downloads is mostly code: optimise for size (the game's logic
# is a small part of a frame; drawing is the GPU's).
string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
