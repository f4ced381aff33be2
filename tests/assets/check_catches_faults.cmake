# Copies the program folder, removes one picture and breaks one tune, and
# expects liedolo-assetcheck to fail naming both files.
# -DCHECKER=... -DAPP_DIR=... -DWORK_DIR=...
set(missing Beeld/jacob.gif)
set(broken Geluid/jacob.mid)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(folder Beeld Beeld2 Beeld3 Geluid Geluid2 Geluid3)
    if(NOT EXISTS ${APP_DIR}/${folder})
        message(FATAL_ERROR "${APP_DIR}/${folder} is missing: build the assets first")
    endif()
    file(COPY ${APP_DIR}/${folder} DESTINATION ${WORK_DIR})
endforeach()
foreach(f ${missing} ${broken})
    if(NOT EXISTS ${WORK_DIR}/${f})
        message(FATAL_ERROR "${f} is not in the built tree, so this test cannot remove it")
    endif()
endforeach()
file(REMOVE ${WORK_DIR}/${missing})
file(WRITE ${WORK_DIR}/${broken} "not a MIDI file")

execute_process(COMMAND ${CHECKER} --app ${WORK_DIR} --sections 1
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK_DIR})
message("${out}")
if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed a tree without ${missing} and with a broken ${broken}")
endif()
foreach(f ${missing} ${broken})
    if(NOT out MATCHES "PROBLEM [^\n]*${f}")
        message(FATAL_ERROR "the check failed but did not name ${f}")
    endif()
endforeach()
