# Writes the man page from its template and the program's own --help text
# (cmake -P, called by the build): PROGRAM, TEMPLATE, OUTPUT, VERSION, DATE, SHARE_DIR.
execute_process(COMMAND "${PROGRAM}" --help
                OUTPUT_VARIABLE help RESULT_VARIABLE rc
                ENCODING UTF-8)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${rc}")
endif()
string(STRIP "${help}" help)
# roff: a backslash is written \e, a line may not start with a dot or an apostrophe.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
set(VK_HELP_TEXT "${help}")
set(VK_VERSION "${VERSION}")
set(VK_SHARE_DIR "${SHARE_DIR}")
set(VK_MAN_DATE "${DATE}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
