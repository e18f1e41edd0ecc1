# Installs the built game into a staging folder (DESTDIR) under a prefix of
# its own, checks what a desktop needs is in place, then starts the installed
# program headless from elsewhere, with no --content: it must find the
# content installed beside it and keep its data under XDG_DATA_HOME.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P install_test.cmake
set(prefix /opt/raje-run-install-test)
set(stage ${WORK_DIR}/stage)
set(root ${stage}${prefix})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/xdg ${WORK_DIR}/home ${WORK_DIR}/elsewhere)

execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${out}\n${err}")
endif()

foreach(f bin/raje-run share/raje-run/build.json share/raje-run/config.json share/raje-run/scenes/Level1.1.json
          share/applications/raje-run.desktop share/icons/hicolor/scalable/apps/raje-run.svg)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()

file(READ ${root}/share/applications/raje-run.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Raje Run" "Exec=${prefix}/bin/raje-run" "Icon=raje-run"
             "Categories=Game;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop entry lacks '${line}':\n${entry}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${root}/share/applications/raje-run.desktop RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate refuses the entry:\n${out}${err}")
  endif()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK_DIR}/xdg HOME=${WORK_DIR}/home
                        ${root}/bin/raje-run --headless --frames 40 --scene Level1.1 --verbose --dump-scene
                WORKING_DIRECTORY ${WORK_DIR}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${err}")
endif()
string(FIND "${err}" "content from ${root}/share/raje-run" at)
if(at LESS 0)
  message(FATAL_ERROR "the installed game did not use its installed content:\n${err}")
endif()
string(FIND "${out}" "\"scene\": \"Level1.1\"" at)
string(FIND "${out}" "\"frame\": 40" frame)
if(at LESS 0 OR frame LESS 0)
  message(FATAL_ERROR "the installed game did not play Level1.1 for 40 frames:\n${out}")
endif()
if(NOT EXISTS ${WORK_DIR}/xdg/raje-run/prefs.db)
  message(FATAL_ERROR "the installed game kept no data under XDG_DATA_HOME/raje-run")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
