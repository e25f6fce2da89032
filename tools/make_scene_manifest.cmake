# Writes the scene manifest, <content>/manifest.json: the names of the scene
# files in <content>/scenes/, sorted. The game reads its list of scenes from
# it, because the folders inside an Android package cannot be listed.
#   cmake -DCONTENT=<content folder> -P tools/make_scene_manifest.cmake
# Two scene files whose names differ only in letter case are refused.
cmake_minimum_required(VERSION 3.25)
if(NOT CONTENT)
  message(FATAL_ERROR "make_scene_manifest: pass -DCONTENT=<content folder>")
endif()
file(GLOB files RELATIVE ${CONTENT}/scenes ${CONTENT}/scenes/*.json)
list(SORT files)
set(entries "")
set(seen "")
foreach(file ${files})
  get_filename_component(name ${file} NAME_WLE)
  string(TOLOWER ${name} lower)
  list(FIND seen ${lower} at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "make_scene_manifest: ${CONTENT}/scenes/${file}: duplicate scene name "
      "(scene names ignore letter case)")
  endif()
  list(APPEND seen ${lower})
  string(REPLACE "\\" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  list(APPEND entries "    \"${name}\"")
endforeach()
list(JOIN entries ",\n" body)
set(text "{\n  \"scenes\": [\n${body}\n  ]\n}\n")
set(out ${CONTENT}/manifest.json)
if(EXISTS ${out})
  file(READ ${out} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
# Written aside and moved in, so a reader never sees half a manifest.
string(RANDOM LENGTH 8 tag)
file(WRITE ${out}.${tag} "${text}")
file(RENAME ${out}.${tag} ${out})
