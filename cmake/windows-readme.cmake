# Renders the README.txt of the Windows zips: doc/README.windows.in with the
# manual page's sections EXIT STATUS and DIAGNOSTICS in it, as plain text
# (no bold, underline or overstrike; ASCII) with CR LF line ends.
# Usage: cmake -DGROFF=groff -DREADME=README.windows.in -DMANUAL=orvmodel.1
#              -DVERSION=X.Y.Z -DWORK=DIR -DOUTPUT=README.txt -P windows-readme.cmake

# The place in text of the line ".SH HEADING".
function(section_at text heading result)
  string(FIND "${text}" "\n.SH ${heading}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${MANUAL} has no section ${heading}")
  endif()
  math(EXPR at "${at} + 1")
  set(${result} ${at} PARENT_SCOPE)
endfunction()

# The manual page's sections EXIT STATUS to DIAGNOSTICS, up to the next one.
file(READ "${MANUAL}" manual)
section_at("${manual}" "EXIT STATUS" begin)
section_at("${manual}" DIAGNOSTICS last)
if(last LESS begin)
  message(FATAL_ERROR "${MANUAL} has DIAGNOSTICS before EXIT STATUS")
endif()
string(SUBSTRING "${manual}" ${last} -1 tail)
string(FIND "${tail}" "\n.SH " end)
if(end EQUAL -1)
  set(length -1)
else()
  math(EXPR length "${last} - ${begin} + ${end}")
endif()
string(SUBSTRING "${manual}" ${begin} ${length} ORVMODEL_MANUAL_SECTIONS)
set(PROJECT_VERSION ${VERSION})
file(READ "${README}" readme)
string(CONFIGURE "${readme}" readme @ONLY)
file(WRITE "${WORK}/README.windows.man" "${readme}")

# Ragged right and no hyphenation, as a text file reads best; one page,
# whose title and foot lines are left out. A letter beyond ASCII becomes its
# plain letter (tty-char: u for u-umlaut); any warning of groff, such as a
# character that has no ASCII form, fails the build.
execute_process(
  COMMAND ${GROFF} -man -mtty-char -Tascii -P-cbou -ww -rcR=1 -rHY=0
          "${WORK}/README.windows.man"
  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${README}: ${errors}")
endif()
string(STRIP "${text}" text)
string(FIND "${text}" "\n" titleEnd)
string(FIND "${text}" "\n" footStart REVERSE)
if(titleEnd EQUAL -1 OR footStart LESS_EQUAL titleEnd)
  message(FATAL_ERROR "groff rendered ${README} without a title and a foot line")
endif()
math(EXPR length "${footStart} - ${titleEnd}")
string(SUBSTRING "${text}" ${titleEnd} ${length} text)
string(STRIP "${text}" text)
string(REGEX REPLACE " +\n" "\n" text "${text}\n")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
