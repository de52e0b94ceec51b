# The web build (emscripten): the shared libraries compiled to WebAssembly, the page's backends,
# the game as a page of our own in the build folder, and the unit tests under node. Included
# from the top-level CMakeLists.txt after the shared libraries are made.

# web: canvas and touch, IndexedDB folder, Date-header time, Notification API, advert card.
skyloop_library(skyloop_web FOLDERS platform/web LINKS skyloop_posix skyloop_core)
# What runs before the first frame (baking the font, painting icons and textures, making the
# meshes) is built for speed: at -Os it took a third of the page's start.
set_source_files_properties(
    ${CMAKE_SOURCE_DIR}/src/platform/web/stb.cpp ${CMAKE_SOURCE_DIR}/src/platform/gl/font.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/gl/icons.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/gl/texture_gen.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/gl/mesh_data.cpp
    PROPERTIES COMPILE_OPTIONS -O2)

# The font, cut down to the characters the game writes (ASCII, Cyrillic, ×, dashes, quotes and
# the ellipsis; the atlas's other ranges in font.cpp stay empty here) and without hinting, which
# the rasteriser ignores.
set(web_font ${CMAKE_BINARY_DIR}/font/game.ttf)
add_custom_command(OUTPUT ${web_font}
    COMMAND pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
            --unicodes=U+20-7E,U+A0,U+D7,U+400-45F,U+2013-2014,U+2018-201E,U+2026
            --no-hinting --layout-features= --output-file=${web_font}
    DEPENDS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf VERBATIM)
add_custom_target(web_font DEPENDS ${web_font})

file(GLOB_RECURSE level_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_executable(skyloop ${CMAKE_SOURCE_DIR}/src/app/web/main.cpp)
target_link_libraries(skyloop PRIVATE skyloop_game skyloop_web skyloop_gl skyloop_audio
                      skyloop_posix)
target_compile_options(skyloop PRIVATE -Oz)
target_link_options(skyloop PRIVATE -Oz -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -lidbfs.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${web_font}@/font/game.ttf")
set_property(TARGET skyloop PROPERTY LINK_DEPENDS ${web_font} ${level_files})
add_dependencies(skyloop web_font)

# The icons a phone's home screen and an install prompt want, drawn from the one SVG. Its
# drawing keeps inside the central circle that maskable crops leave, so the 512 px picture
# serves as the maskable icon too.
set(web_icons "")
foreach(size 180 192 512)
    set(png ${CMAKE_BINARY_DIR}/icons/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
        COMMAND rsvg-convert -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/web/icon.svg
        DEPENDS ${CMAKE_SOURCE_DIR}/web/icon.svg VERBATIM)
    list(APPEND web_icons ${png})
endforeach()

# dist/: only what the page needs, big files under content-hashed names with .br and .gz
# beside them, and the service worker's list of them; scripts/play --web serves this folder.
file(GLOB web_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
     ${CMAKE_SOURCE_DIR}/web/*.webmanifest ${CMAKE_SOURCE_DIR}/web/*.svg
     ${CMAKE_SOURCE_DIR}/web/screenshots/*.png)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/index.html
    COMMAND node ${CMAKE_SOURCE_DIR}/web/make_dist.mjs ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/dist
    DEPENDS skyloop ${CMAKE_SOURCE_DIR}/web/make_dist.mjs ${web_pages} ${web_icons} VERBATIM)
add_custom_target(dist ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/index.html)

if(SKYLOOP_TESTS)
    enable_testing()
    add_subdirectory(tests)
    add_test(NAME browser COMMAND node ${CMAKE_SOURCE_DIR}/web/tests/browser.mjs
             ${CMAKE_BINARY_DIR}/dist)
    set_tests_properties(browser PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
endif()
