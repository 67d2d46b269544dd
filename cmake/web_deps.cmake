# The libraries of the web build, compiled with emcc: Bullet and Dear ImGui from their
# Debian source packages (fetched by scripts/install-deps.sh into build/deps/src), and
# nlohmann-json, GLM, stb and CLI11 as the system's headers, seen through a folder that holds
# only them (all of /usr/include would put the host's C library before emscripten's).
# C++ exceptions are off in emscripten unless both sides ask; the engine and
# nlohmann-json report faults with them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# WebAssembly SIMD (current browsers and Node) for the game's own code: GLM's matrix
# products are a good part of a frame. Bullet stays scalar: vectorised, its steps come
# out differently from the desktop's (a scenario's drive ended elsewhere), and the web
# build has to play the same game.
add_compile_options(-msimd128)
# The warnings are chosen for GCC; clang skips the ones it spells differently. Clang 14
# warns that it will drop <experimental/coroutine>, the only coroutine header of
# emscripten 3.1's C++ library (engine/coroutine.h takes <coroutine> where there is one).
add_compile_options(-Wno-unknown-warning-option -Wno-deprecated-experimental-coroutine)

set(HR_DEPS_SRC ${CMAKE_SOURCE_DIR}/build/deps/src CACHE PATH "Sources fetched by scripts/install-deps.sh")
set(HR_BULLET_SRC ${HR_DEPS_SRC}/bullet-3.24+dfsg/src)
set(HR_IMGUI_SRC ${HR_DEPS_SRC}/imgui-1.86+ds)
foreach(d ${HR_BULLET_SRC} ${HR_IMGUI_SRC})
  if(NOT IS_DIRECTORY ${d})
    message(FATAL_ERROR "${d} is missing: run scripts/install-deps.sh")
  endif()
endforeach()

set(hr_system_headers ${CMAKE_BINARY_DIR}/system_headers)
file(MAKE_DIRECTORY ${hr_system_headers})
foreach(h nlohmann glm stb CLI)
  if(NOT IS_DIRECTORY /usr/include/${h})
    message(FATAL_ERROR "/usr/include/${h} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${h} ${hr_system_headers}/${h} SYMBOLIC)
endforeach()
# tinygltf is one header beside them (Debian's reads JSON through nlohmann's).
if(NOT EXISTS /usr/include/tiny_gltf.h)
  message(FATAL_ERROR "/usr/include/tiny_gltf.h is missing: run scripts/install-deps.sh")
endif()
file(CREATE_LINK /usr/include/tiny_gltf.h ${hr_system_headers}/tiny_gltf.h SYMBOLIC)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${hr_system_headers})
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${hr_system_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${hr_system_headers})
add_library(hr_stb INTERFACE)
target_include_directories(hr_stb SYSTEM INTERFACE ${hr_system_headers}/stb)

# Bullet's own one-file-per-library sources; single precision, as Debian builds it.
add_library(hr_bullet STATIC
  ${HR_BULLET_SRC}/btLinearMathAll.cpp
  ${HR_BULLET_SRC}/btBulletCollisionAll.cpp
  ${HR_BULLET_SRC}/btBulletDynamicsAll.cpp)
target_include_directories(hr_bullet SYSTEM PUBLIC ${HR_BULLET_SRC})
# Bullet throws nothing; built without emscripten's exception support its calls stay
# plain wasm calls instead of going through JavaScript for unwinding.
set_property(TARGET hr_bullet PROPERTY COMPILE_OPTIONS -w -O2 -fno-exceptions)

add_library(hr_imgui STATIC
  ${HR_IMGUI_SRC}/imgui.cpp ${HR_IMGUI_SRC}/imgui_draw.cpp ${HR_IMGUI_SRC}/imgui_tables.cpp
  ${HR_IMGUI_SRC}/imgui_widgets.cpp ${HR_IMGUI_SRC}/backends/imgui_impl_opengl3.cpp)
target_include_directories(hr_imgui SYSTEM PUBLIC ${HR_IMGUI_SRC} ${HR_IMGUI_SRC}/backends)
target_compile_definitions(hr_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_compile_options(hr_imgui PRIVATE -w)

