# Lays the program's read-only files out beside the executable:
#   option.cfg, Themes/default.zip, Themes/face.xml, Themes/animate.gif
#   and the German catalog Themes/de/language.mo compiled from its .po.
# The skin files are committed as generated (make_skin.py), so the build only copies them.

find_program(CLIP_MSGFMT msgfmt)
if(NOT CLIP_MSGFMT)
  message(FATAL_ERROR "msgfmt (Debian package gettext) is needed to build the message catalog")
endif()

set(_clip_res_src ${CMAKE_CURRENT_SOURCE_DIR})
set(_clip_res_outputs)

foreach(_file IN ITEMS option.cfg Themes/default.zip Themes/face.xml Themes/animate.gif)
  get_filename_component(_dir ${CLIP_STAGE_DIR}/${_file} DIRECTORY)
  add_custom_command(
    OUTPUT ${CLIP_STAGE_DIR}/${_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${_clip_res_src}/${_file} ${CLIP_STAGE_DIR}/${_file}
    DEPENDS ${_clip_res_src}/${_file}
    COMMENT "Staging ${_file}"
    VERBATIM)
  list(APPEND _clip_res_outputs ${CLIP_STAGE_DIR}/${_file})
endforeach()

foreach(_lang IN ITEMS de)
  set(_po ${_clip_res_src}/Themes/${_lang}/language.po)
  set(_mo ${CLIP_STAGE_DIR}/Themes/${_lang}/language.mo)
  add_custom_command(
    OUTPUT ${_mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CLIP_STAGE_DIR}/Themes/${_lang}
    COMMAND ${CLIP_MSGFMT} --check -o ${_mo} ${_po}
    DEPENDS ${_po}
    COMMENT "Compiling the ${_lang} message catalog"
    VERBATIM)
  list(APPEND _clip_res_outputs ${_mo})
endforeach()

add_custom_target(clip_resources ALL DEPENDS ${_clip_res_outputs})
