# Cross-compiling with Debian's emscripten: its own CMake platform file, plus what these
# machines need around it. Used by the `web` and `web-node` presets.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE HR_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE em_config_failed)
if(em_config_failed OR NOT HR_EMSCRIPTEN_ROOT)
  set(HR_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()

# The tests run the Node build as any other program; a module from a file loads only
# without Node's fetch.
find_program(HR_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${HR_NODE};--no-experimental-fetch" CACHE STRING "Runs the Node build")

include(${HR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emcc's link step runs Debian's JavaScript tools, which find their modules (acorn) only
# through NODE_PATH when the node on PATH is not Debian's own.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
