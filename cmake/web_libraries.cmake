# The browser build's libraries: built with emcc by scripts/web-libraries into
# PB_WEB_DEPS (include/, lib/), linked by path. They get the names the
# desktop's pkg-config and find_package give them, so every target links them
# the same way on both.
set(PB_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps" CACHE PATH
  "The browser build's libraries (scripts/web-libraries)")
set(PB_WEB_INCLUDE ${PB_WEB_DEPS}/include)

function(pb_web_library name)
  cmake_parse_arguments(arg "" "" "LIBS;INCLUDES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${arg_LIBS})
    set(file ${PB_WEB_DEPS}/lib/lib${lib}.a)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: run scripts/web-build")
    endif()
    list(APPEND libs ${file})
  endforeach()
  target_link_libraries(${name} INTERFACE ${libs} ${arg_LINK})
  target_include_directories(${name} SYSTEM INTERFACE ${PB_WEB_INCLUDE} ${arg_INCLUDES})
endfunction()

pb_web_library(pb_web_zlib LIBS z)
pb_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES ${PB_WEB_INCLUDE}/SDL2)
pb_web_library(PkgConfig::SDL2_IMAGE LIBS SDL2_image LINK PkgConfig::SDL2)
pb_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf freetype LINK PkgConfig::SDL2 pb_web_zlib)
pb_web_library(PkgConfig::SDL2_MIXER LIBS SDL2_mixer LINK PkgConfig::SDL2)
pb_web_library(PkgConfig::PNG LIBS png16 LINK pb_web_zlib)
pb_web_library(SQLite::SQLite3 LIBS sqlite3)
pb_web_library(pb_bullet LIBS BulletDynamics BulletCollision LinearMath
  INCLUDES ${PB_WEB_INCLUDE}/bullet)
pb_web_library(nlohmann_json::nlohmann_json)
pb_web_library(glm::glm)
pb_web_library(GTest::gtest LIBS gtest)
pb_web_library(GTest::gtest_main LIBS gtest_main LINK GTest::gtest)

# The game's C++ throws and catches (a refused scene file). Its coroutines
# run on the library's Coroutines TS types (src/platform/services/coroutine.h),
# which this compiler finds and calls deprecated at every routine.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
# Web requests go through the browser's fetch (src/platform/net/fetch).
add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0 -sALLOW_MEMORY_GROWTH=1 -sFETCH=1)

# The layers are linked whole (see pb_layer); emcc's linker takes the same
# switches as the desktop's.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE
  "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
