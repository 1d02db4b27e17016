# Makes ostrel-convert's manual page from its --help text:
#   cmake -DPROGRAM=... -DVERSION=... -DOUTPUT=... -P HelpToMan.cmake
# The text keeps its own layout (no fill), so the page says exactly what
# --help says.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
# troff: a backslash is \e, a minus \-, a line must not start with . or '.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
file(WRITE ${OUTPUT} ".TH OSTREL\\-CONVERT 1 \"\" \"ostrel ${VERSION}\" \"User Commands\"
.SH NAME
ostrel\\-convert \\- read, check and convert total station files on the command line
.SH DESCRIPTION
.nf
${help}
.fi
.SH SEE ALSO
.BR ostrel (1),
.BR durvik (1)
")
