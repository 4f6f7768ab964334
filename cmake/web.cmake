# The web build: the same game compiled with emscripten to WebAssembly for phone browsers.
# Its libraries (SDL2, Bullet, SQLite, header-only ones) are built by tools/web/libs.sh from
# Debian's source packages into WEB_PREFIX; nothing here looks at the system's /usr/include.
set(WEB_PREFIX "${CMAKE_SOURCE_DIR}/.cache/web/prefix" CACHE PATH "prefix of the web libraries")

file(GLOB_RECURSE FLIPDRIVE_SOURCES CONFIGURE_DEPENDS src/*.cpp src/*.c)
# Requests go through the browser's fetch (platform/net/fetch_worker.h) instead of libcurl.

# The interface font, at the path the game reads it from on desktops.
set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

add_executable(flipdrive ${FLIPDRIVE_SOURCES})
target_include_directories(flipdrive PRIVATE src)
# The libraries' own headers are not ours to warn about.
target_include_directories(flipdrive SYSTEM PRIVATE ${WEB_PREFIX}/include ${WEB_PREFIX}/include/SDL2
  ${WEB_PREFIX}/include/bullet ${WEB_PREFIX}/include/stb)
target_compile_definitions(flipdrive PRIVATE
  FLIPDRIVE_VERSION="${PROJECT_VERSION}" FLIPDRIVE_SOURCE_ASSETS="/assets" FLIPDRIVE_WEB=1
  GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY SPDLOG_NO_THREAD_ID)
# emscripten's libc++ 13 has coroutines only as std::experimental, which clang 14 calls
# deprecated at every co_await.
target_compile_options(flipdrive PRIVATE -Wall -Wno-unused-parameter -Wno-unused-private-field
  -Wno-deprecated-declarations -Wno-unused-but-set-variable -Wno-deprecated-experimental-coroutine)
target_link_directories(flipdrive PRIVATE ${WEB_PREFIX}/lib)
target_link_libraries(flipdrive PRIVATE SDL2 BulletDynamics BulletCollision LinearMath sqlite3)
target_link_options(flipdrive PRIVATE
  -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  # SDL's audio and main loop call these JavaScript helpers of the runtime.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/library_funcs.json"
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=ccall,FS -lidbfs.js -sFETCH=1
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WEB_FONT}@${WEB_FONT}")
set_target_properties(flipdrive PROPERTIES SUFFIX ".js")
# The page comes with every build, so an edit of it needs no new configure.
add_custom_command(TARGET flipdrive POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
  ${CMAKE_SOURCE_DIR}/tools/web/index.html ${CMAKE_BINARY_DIR}/index.html)
