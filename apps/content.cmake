# The folder the game loads, beside the game: the repository's content/
# (scenes, templates, resources, build.json, scripts) merged with the
# generated content (sounds, pictures, skeletons, settings assets, the sound
# holder's template, the built-in item locks). Both are copied, so the folder
# can be packaged as it is. A path that both provide stops the build.
set(BEATSTAGE_GAME_CONTENT ${CMAKE_CURRENT_BINARY_DIR}/content CACHE INTERNAL "the assembled content folder the game loads")

set(_authored_content ${PROJECT_SOURCE_DIR}/content)
file(GLOB_RECURSE _authored_content_files CONFIGURE_DEPENDS ${_authored_content}/*)
# Written only when the list changes: a removed file then also refreshes the folder.
list(JOIN _authored_content_files "\n" _authored_content_list)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/content-files.txt CONTENT "${_authored_content_list}\n")

add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/content.stamp
  COMMAND ${CMAKE_COMMAND} "-DSOURCES=${_authored_content}|${BEATSTAGE_GENERATED_CONTENT}"
          -DDEST=${BEATSTAGE_GAME_CONTENT} -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/content.stamp
          -P ${BEATSTAGE_ASSEMBLE_CONTENT_SCRIPT}
  DEPENDS ${_authored_content_files} ${CMAKE_CURRENT_BINARY_DIR}/content-files.txt
          ${BEATSTAGE_GENERATED_STAMPS} ${BEATSTAGE_ASSEMBLE_CONTENT_SCRIPT}
  COMMENT "Assembling the game's content folder"
  VERBATIM)
add_custom_target(game_content ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/content.stamp)
add_dependencies(game_content ${BEATSTAGE_GENERATED_TARGETS})
add_dependencies(beatstage game_content)
