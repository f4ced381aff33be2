# Every file of the built asset tree is one liedolo-assetcheck checks, so
# that removing any one of them makes the check fail naming it (the check
# reports each missing file it looks for; check_catches_faults.cmake shows
# that for a file of each section). A file the catalogue no longer names
# would slip through unchecked; so would one the checker forgot.
# -DCHECKER=... -DAPP_DIR=...
cmake_minimum_required(VERSION 3.16) # IN_LIST
execute_process(COMMAND ${CHECKER} --app ${APP_DIR} --list
    RESULT_VARIABLE rc OUTPUT_VARIABLE listed ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "liedolo-assetcheck --list failed: ${err}")
endif()
string(REPLACE "\n" ";" listed "${listed}")
list(TRANSFORM listed TOLOWER)

set(folders Beeld Beeld2 Beeld3 Geluid Geluid2 Geluid3 Geluid4 Geluid6)
set(built)
foreach(folder ${folders})
    if(NOT EXISTS ${APP_DIR}/${folder})
        message(FATAL_ERROR "${APP_DIR}/${folder} is missing: build the assets first")
    endif()
    file(GLOB files RELATIVE ${APP_DIR} ${APP_DIR}/${folder}/*)
    list(APPEND built ${files})
endforeach()
list(LENGTH built count)
set(unchecked)
foreach(f ${built})
    string(TOLOWER "${f}" key)
    if(NOT key IN_LIST listed)
        list(APPEND unchecked ${f})
    endif()
endforeach()
if(unchecked)
    string(REPLACE ";" "\n  " unchecked "${unchecked}")
    message(FATAL_ERROR "files of the tree the asset check does not check:\n  ${unchecked}")
endif()
message("all ${count} files of the tree are checked")
