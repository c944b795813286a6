# SPDX-License-Identifier: MIT
# Untranslated texts do not stop the build (the program shows their English), but they are
# said out loud: cmake -DTS=<file.ts> -P count_unfinished.cmake
file(READ ${TS} content)
string(REGEX MATCHALL "type=\"unfinished\"" unfinished "${content}")
list(LENGTH unfinished count)
if(count GREATER 0)
    get_filename_component(name ${TS} NAME)
    message("warning: ${count} untranslated texts in ${name}")
endif()
