# One static library per code folder, linked to the folders that cmake/layers.txt names for
# it and nothing else; each back end is a PRIVATE dependency of the one library that wraps it.
# Sources are globbed per folder, so a new file needs no CMake edit; a new folder needs its
# line in cmake/layers.txt.
#
#   hy_<folder>  platform/core -> hy_core, vehicles -> hy_vehicles, ...
#   hy_window    the window back end (SDL, OpenGL, ImGui): platform/window
#   hy_platform  every platform library but the window (what platform tests link)
#   hy_game      every game library and hy_platform (what game tests link)
#   hy_all       hy_game and the window (the executable, benchmarks, tests that draw)
#
# Types register themselves at static start-up, so every library is linked whole: no object
# is dropped for want of a reference.

function(hy_lib_name folder out)
  string(REGEX REPLACE "^platform/" "" short "${folder}")
  set(${out} hy_${short} PARENT_SCOPE)
endfunction()

# Reads cmake/layers.txt into HY_FOLDERS and HY_USES_<folder with / as _>.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt HY_LAYER_LINES REGEX "^[a-z_/]+:")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
set(HY_FOLDERS)
foreach(line ${HY_LAYER_LINES})
  string(REGEX MATCH "^([a-z_/]+):([^#]*)" _ "${line}")
  set(folder ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" uses)
  separate_arguments(uses)
  string(REPLACE "/" "_" key ${folder})
  set(HY_USES_${key} ${uses})
  list(APPEND HY_FOLDERS ${folder})
endforeach()

# Every platform folder must have its line: a missing one is a layer nobody declared.
file(GLOB HY_PLATFORM_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*)
foreach(dir ${HY_PLATFORM_DIRS})
  if(IS_DIRECTORY ${dir})
    get_filename_component(n ${dir} NAME)
    if(NOT "platform/${n}" IN_LIST HY_FOLDERS)
      message(FATAL_ERROR "platform/${n} has no line in cmake/layers.txt: add one naming the folders it uses")
    endif()
  endif()
endforeach()

# Sources: each folder's .cpp files (fuzz targets apart).
foreach(folder ${HY_FOLDERS})
  string(REPLACE "/" "_" key ${folder})
  file(GLOB_RECURSE src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER src EXCLUDE REGEX "/fuzz/")
  set(HY_SRC_${key} ${src})
endforeach()

# A folder with no sources yet still gets its library.
set(HY_EMPTY_SRC ${CMAKE_BINARY_DIR}/hy_empty.cpp)
file(WRITE ${HY_EMPTY_SRC} "// A library with no sources of its own yet.\n")

set(HY_LIBS)
foreach(folder ${HY_FOLDERS})
  string(REPLACE "/" "_" key ${folder})
  hy_lib_name(${folder} lib)
  set(src ${HY_SRC_${key}})
  if(NOT src)
    set(src ${HY_EMPTY_SRC})
  endif()
  add_library(${lib} STATIC ${src})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${lib} PRIVATE ${HY_WARNINGS})
  list(APPEND HY_LIBS ${lib})
endforeach()

foreach(folder ${HY_FOLDERS})
  string(REPLACE "/" "_" key ${folder})
  hy_lib_name(${folder} lib)
  foreach(use ${HY_USES_${key}})
    if(use MATCHES "^\\(.*\\)$")
      continue() # allowed to include, not linked: it would close a cycle
    endif()
    if(NOT use IN_LIST HY_FOLDERS)
      message(FATAL_ERROR "cmake/layers.txt: ${folder} uses ${use}, which has no line of its own")
    endif()
    hy_lib_name(${use} dep)
    target_link_libraries(${lib} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
endforeach()

# The back ends, each private to its library.
target_link_libraries(hy_core PUBLIC nlohmann_json::nlohmann_json Threads::Threads)
target_include_directories(hy_physics SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(hy_physics PRIVATE ${BULLET_LIBRARIES})
target_link_libraries(hy_prefs PRIVATE SQLite::SQLite3)
target_link_libraries(hy_audio PRIVATE OpenAL::OpenAL PkgConfig::STB) # stb_vorbis reads Ogg clips
target_link_libraries(hy_window PRIVATE SDL2::SDL2 OpenGL::GL PkgConfig::IMGUI PkgConfig::STB ${CMAKE_DL_LIBS})

add_library(hy_platform INTERFACE)
add_library(hy_game INTERFACE)
foreach(folder ${HY_FOLDERS})
  hy_lib_name(${folder} lib)
  if(folder STREQUAL "platform/window")
    continue()
  elseif(folder MATCHES "^platform/")
    target_link_libraries(hy_platform INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  else()
    target_link_libraries(hy_game INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endif()
endforeach()
target_link_libraries(hy_game INTERFACE hy_platform)
add_library(hy_all INTERFACE)
target_link_libraries(hy_all INTERFACE hy_game "$<LINK_LIBRARY:WHOLE_ARCHIVE,hy_window>")
