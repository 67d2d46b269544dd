# The browser build: the game, the desktop's renderer and scene interface (the parts of
# app/desktop that include neither SDL nor the desktop's window), this front end, and the
# page. The site (index.html, heavyroute.js, heavyroute.wasm, heavyroute.data) goes to
# HR_WEB_SITE_DIR.
set(HR_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the browser build's site goes")
set(HR_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

# Every file of the desktop client that needs neither SDL nor the desktop's client and
# its input router (the window, its events, its sound file loader) draws, lays out or
# reads the same way here.
file(GLOB hr_desktop_all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/desktop/*.cpp)
set(hr_shared_desktop)
foreach(f ${hr_desktop_all})
  file(READ ${f} text)
  if(NOT text MATCHES "#include <SDL|#include <backends/imgui_impl_sdl|app/desktop/(client|input_router)\\.h")
    list(APPEND hr_shared_desktop ${f})
  endif()
endforeach()
file(GLOB hr_web_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(REMOVE_ITEM hr_web_srcs ${CMAKE_CURRENT_SOURCE_DIR}/headless_only.cpp)

add_executable(heavyroute ${hr_web_srcs} ${hr_shared_desktop})
target_link_libraries(heavyroute PRIVATE hr_engine hr_platform hr_game hr_common hr_headless hr_imgui hr_stb)
set_target_properties(heavyroute PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${HR_WEB_SITE_DIR})
# The assets as the one preloaded data file; the font the desktop finds on the system.
target_link_options(heavyroute PRIVATE ${hr_web_link_options}
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -sENVIRONMENT=web
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/openal_fix.js"
  -sEXPORTED_RUNTIME_METHODS=[UTF8ToString,allocateUTF8,ccall]
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${HR_WEB_FONT}@/fonts/DejaVuSans-Bold.ttf"
  "SHELL:--exclude-file *.blend" "SHELL:--exclude-file *.blend1")
set_property(TARGET heavyroute APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/index.html
  ${CMAKE_CURRENT_SOURCE_DIR}/openal_fix.js)

add_custom_command(TARGET heavyroute POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/index.html ${HR_WEB_SITE_DIR}/index.html)
# The data file is made at link time: a changed asset relinks.
file(GLOB_RECURSE hr_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET heavyroute APPEND PROPERTY LINK_DEPENDS ${hr_web_assets})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/stb_image.cpp PROPERTIES COMPILE_OPTIONS -w)
