# Writes docs/scene_kinds.md: every component kind a scene file can name, the
# C++ class registered under it and the header that declares the class, read
# from the PB_COMPONENT and PB_COMPONENT_AS registrations under src/.
#   cmake -P tools/make_kind_index.cmake                writes the index
#   cmake -DCHECK=ON -DOUT=<file> -P tools/make_kind_index.cmake
#                                                       writes <file> and fails
#                                                       unless it equals the index
cmake_minimum_required(VERSION 3.25)
get_filename_component(top ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(index ${top}/docs/scene_kinds.md)
if(NOT OUT)
  set(OUT ${index})
endif()

file(GLOB_RECURSE sources RELATIVE ${top} ${top}/src/*.cpp)
set(rows "")
foreach(source ${sources})
  file(STRINGS ${top}/${source} lines REGEX "^PB_COMPONENT(_AS)?\\(")
  get_filename_component(dir ${source} DIRECTORY)
  get_filename_component(stem ${source} NAME_WLE)
  set(declared ${source})
  if(EXISTS ${top}/${dir}/${stem}.h)
    set(declared ${dir}/${stem}.h)
  endif()
  foreach(line ${lines})
    if(line MATCHES "^PB_COMPONENT_AS\\(([A-Za-z0-9_]+), *\"([^\"]+)\"\\)")
      set(class ${CMAKE_MATCH_1})
      set(kind ${CMAKE_MATCH_2})
    elseif(line MATCHES "^PB_COMPONENT\\(([A-Za-z0-9_]+)\\)")
      set(class ${CMAKE_MATCH_1})
      set(kind ${CMAKE_MATCH_1})
    else()
      message(FATAL_ERROR "make_kind_index: ${source}: cannot read the registration '${line}'")
    endif()
    list(APPEND rows "${kind} ${class} ${declared}")
  endforeach()
endforeach()
list(SORT rows CASE INSENSITIVE)

set(text "# Scene kinds\n\n")
string(APPEND text "The component kinds a scene file names, the C++ class registered under each\n"
  "and the header that declares it. Written from the registrations in src/ by\n"
  "`cmake -P tools/make_kind_index.cmake`; the test suite fails when it is out of date.\n\n"
  "| kind | C++ class | declared in |\n|---|---|---|\n")
foreach(row ${rows})
  string(REPLACE " " ";" row "${row}")
  list(GET row 0 kind)
  list(GET row 1 class)
  list(GET row 2 declared)
  string(APPEND text "| `${kind}` | `${class}` | [${declared}](../${declared}) |\n")
endforeach()

file(WRITE ${OUT} "${text}")
if(CHECK)
  file(READ ${index} committed)
  if(NOT committed STREQUAL text)
    message(FATAL_ERROR "docs/scene_kinds.md is out of date: run cmake -P tools/make_kind_index.cmake "
      "(the index as the sources have it: ${OUT})")
  endif()
endif()
