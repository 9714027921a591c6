# Debian's emscripten as the tool chain of the wasm preset. Its link step runs JavaScript tools that
# need Debian's acorn (/usr/share/nodejs); a node from elsewhere does not look there by itself, so
# the configure checks and every link are given NODE_PATH.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(EXISTS /usr/share/nodejs/acorn)
  set(ENV{NODE_PATH} /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
