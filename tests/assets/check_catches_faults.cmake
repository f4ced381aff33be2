# Copies the program folder, removes a file of each kind of section (a song
# picture, a decoration, a tune, a kind-voor-kind song), breaks one tune,
# silences one sung version, makes another 6 dB quieter, puts the quieter
# background music in the place of a tune and the screen's sheet where the
# print sheet lies, and expects liedolo-assetcheck to fail naming every one of
# them.
# -DCHECKER=... -DAPP_DIR=... -DWORK_DIR=...
set(missing Beeld/jacob.gif Beeld3/schommel.gif Beeld3/verlies.gif Geluid4/oorlogschip.mid Geluid6/beer.mid)
set(broken Geluid/jacob.mid)
set(silent Geluid3/jacob.mp3)
set(quieter Geluid3/2beren.mp3)
set(background Geluid/lovemedo.mid)
set(as_background Geluid4/ahoy.mid)
set(coarse Beeld2/jacob2.print.png)
set(screen_sheet Beeld2/jacob2.gif)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(folder Beeld Beeld2 Beeld3 Geluid Geluid2 Geluid3 Geluid4 Geluid6)
    if(NOT EXISTS ${APP_DIR}/${folder})
        message(FATAL_ERROR "${APP_DIR}/${folder} is missing: build the assets first")
    endif()
    file(COPY ${APP_DIR}/${folder} DESTINATION ${WORK_DIR})
endforeach()
foreach(f ${missing} ${broken} ${silent} ${quieter} ${as_background} ${coarse} ${screen_sheet})
    if(NOT EXISTS ${WORK_DIR}/${f})
        message(FATAL_ERROR "${f} is not in the built tree, so this test cannot remove it")
    endif()
endforeach()
foreach(f ${missing})
    file(REMOVE ${WORK_DIR}/${f})
endforeach()
file(WRITE ${WORK_DIR}/${broken} "not a MIDI file")
execute_process(COMMAND sox -n -r 44100 -c 2 ${WORK_DIR}/silence.wav trim 0 8 COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND lame --quiet -V4 ${WORK_DIR}/silence.wav ${WORK_DIR}/${silent} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND lame --quiet --mp3input -V4 --scale 0.5 ${APP_DIR}/${quieter} ${WORK_DIR}/${quieter}
    COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE ${APP_DIR}/${background} ${WORK_DIR}/${as_background})
execute_process(COMMAND convert ${WORK_DIR}/${screen_sheet} ${WORK_DIR}/${coarse} COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${CHECKER} --app ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK_DIR})
message("${out}")
if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed a tree without ${missing}, a broken ${broken}, a silent ${silent}, "
                        "a quieter ${quieter}, the background music as ${as_background} and a coarse ${coarse}")
endif()
foreach(f ${missing} ${broken} ${silent} ${quieter} ${as_background} ${coarse})
    if(NOT out MATCHES "PROBLEM [^\n]*${f}")
        message(FATAL_ERROR "the check failed but did not name ${f}")
    endif()
endforeach()
