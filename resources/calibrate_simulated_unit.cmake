# SPDX-License-Identifier: MIT
# Calibrates the simulated unit of --simulate with the program's own procedure (orv5800-cli
# calibrate) in a scratch program folder and ships its per-instrument file, so the first start
# shows a calibrated instrument. A file already in the program folder (the user calibrated
# again) is kept.
# Variables: CLI (orv5800-cli), PROGRAM_DIR (build/bin), WORK (scratch folder), STAMP.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PROGRAM_DIR}/setup DESTINATION ${WORK})
file(GLOB old ${WORK}/setup/cal_*.vit)
if(old)
    file(REMOVE ${old})
endif()
execute_process(COMMAND ${CLI} --home ${WORK} calibrate --simulate --save
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "calibrating the simulated unit failed (${rc}):\n${out}\n${err}")
endif()
file(GLOB made ${WORK}/setup/cal_*.vit)
if(NOT made)
    message(FATAL_ERROR "calibrating the simulated unit wrote no calibration file")
endif()
foreach(f IN LISTS made)
    get_filename_component(name ${f} NAME)
    if(NOT EXISTS "${PROGRAM_DIR}/setup/${name}")
        file(COPY ${f} DESTINATION ${PROGRAM_DIR}/setup)
    endif()
endforeach()
file(TOUCH ${STAMP})
