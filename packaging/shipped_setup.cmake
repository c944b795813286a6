# SPDX-License-Identifier: MIT
# The setup/ folder an installation ships: the generator's files and the calibration file of the
# simulated unit, made fresh so nothing of a developer's runs goes into a package.
# Variables: MAKE_SETUP_FILES, CALIBRATED (folder holding cal_*.vit, may be missing), OUT.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${MAKE_SETUP_FILES} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_setup_files failed (${rc})")
endif()
file(GLOB calibrated ${CALIBRATED}/cal_*.vit)
if(calibrated)
    file(COPY ${calibrated} DESTINATION ${OUT})
endif()
