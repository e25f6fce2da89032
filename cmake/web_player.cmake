# The player as a page: picturebook.js and picturebook.wasm, with the content
# a desktop build made (PB_WEB_CONTENT) packed into picturebook.data (mounted
# at /content), written beside the page (web/index.html) in the build folder.
target_link_options(picturebook PRIVATE
  -sENVIRONMENT=web
  # Preferences live in IndexedDB.
  -lidbfs.js
  -sMIN_WEBGL_VERSION=1
  # SDL_mixer starts Web Audio from a touch and calls back through tables.
  # (a list in a file: a "$" would not reach emcc through make and the shell)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web_library_functions.json
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']"
  --preload-file ${PB_WEB_CONTENT}@/content
  --exclude-file ${PB_WEB_CONTENT}/promo)
set_target_properties(picturebook PROPERTIES SUFFIX .js)
add_custom_command(TARGET picturebook POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html)
