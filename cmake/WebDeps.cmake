# The browser build's libraries (scripts/web builds them from Debian's source packages into
# HY_WEB_DEPS), under the same target names as the native build's packages, so that
# cmake/Layers.cmake links both builds alike. OpenGL ES 3 (WebGL2) and OpenAL come with
# Emscripten.
if(NOT HY_WEB_DEPS)
  message(FATAL_ERROR "the browser build needs -DHY_WEB_DEPS=<folder>: use scripts/web")
endif()
set(d ${HY_WEB_DEPS})

# wasm-ld knows --whole-archive, but CMake 3.25 does not say so for it.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

function(hy_web_lib name)
  cmake_parse_arguments(A "" "" "INTERFACE_INCLUDE_DIRECTORIES;INTERFACE_LINK_LIBRARIES;INTERFACE_LINK_OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  foreach(p INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS)
    if(A_${p})
      set_property(TARGET ${name} PROPERTY ${p} ${A_${p}})
    endif()
  endforeach()
endfunction()

set(BULLET_INCLUDE_DIRS ${d}/include/bullet)
set(BULLET_LIBRARIES ${d}/lib/libBulletDynamics.a ${d}/lib/libBulletCollision.a ${d}/lib/libLinearMath.a)
hy_web_lib(SDL2::SDL2 INTERFACE_INCLUDE_DIRECTORIES ${d}/include/SDL2 INTERFACE_LINK_LIBRARIES ${d}/lib/libSDL2.a)
hy_web_lib(OpenGL::GL INTERFACE_LINK_OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
hy_web_lib(OpenAL::OpenAL INTERFACE_LINK_OPTIONS "-lopenal")
hy_web_lib(SQLite::SQLite3 INTERFACE_INCLUDE_DIRECTORIES ${d}/include INTERFACE_LINK_LIBRARIES ${d}/lib/libsqlite3.a)
hy_web_lib(nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES ${d}/include)
hy_web_lib(PkgConfig::IMGUI INTERFACE_INCLUDE_DIRECTORIES ${d}/include/imgui ${d}/include/imgui/backends
  INTERFACE_LINK_LIBRARIES ${d}/lib/libimgui.a)
hy_web_lib(PkgConfig::STB INTERFACE_INCLUDE_DIRECTORIES ${d}/include/stb INTERFACE_LINK_LIBRARIES ${d}/lib/libstb.a)
hy_web_lib(Threads::Threads)

# Exceptions are part of the game's error handling (scene files, replays).
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# What Emscripten 3.1.6's headers lack (C++20 coroutines, OpenAL's extension names).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_compile_definitions(HY_GLES=1)
