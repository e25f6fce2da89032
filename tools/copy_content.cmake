# Copies the committed content (scenes, sounds, fonts, promo) into the build
# folder's content, beside what the build makes there (the scene manifest,
# the art sheets, the cut label font), so that the player, the tests, the
# install and the browser's package read one folder as the game ships it,
# and two build folders never write the same file.
#   cmake -DSOURCE=<content/> -DCONTENT=<build>/content -DMADE=<path;...>
#         -P tools/copy_content.cmake
# MADE names what the build makes (a file, or a folder and all it holds,
# relative to the content): never copied from SOURCE (where an older build
# may have left them) and never removed. Any other file of CONTENT that
# SOURCE no longer has is removed. A file whose bytes are the same is left
# alone, so a rerun changes nothing.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE OR NOT CONTENT)
  message(FATAL_ERROR "copy_content: pass -DSOURCE=<content folder> -DCONTENT=<build content>")
endif()

function(made path out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(m ${MADE})
    string(LENGTH "${m}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(path STREQUAL m OR head STREQUAL "${m}/")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE} LIST_DIRECTORIES false ${SOURCE}/*)
set(wanted "")
foreach(f ${sources})
  made("${f}" skip)
  if(skip)
    continue()
  endif()
  list(APPEND wanted "${f}")
  get_filename_component(dir "${CONTENT}/${f}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SOURCE}/${f}" "${CONTENT}/${f}" ONLY_IF_DIFFERENT)
endforeach()

file(GLOB_RECURSE copies RELATIVE ${CONTENT} LIST_DIRECTORIES false ${CONTENT}/*)
foreach(f ${copies})
  made("${f}" keep)
  if(NOT keep AND NOT f IN_LIST wanted)
    file(REMOVE "${CONTENT}/${f}")
  endif()
endforeach()
