# Renders the README.txt of the Windows zips: doc/README.windows.in with the
# manual page's sections EXIT STATUS and DIAGNOSTICS in it, as plain text
# (no bold, underline or overstrike; ASCII) with CR LF line ends.
# Usage: cmake -DGROFF=groff -DREADME=README.windows.in -DMANUAL=orvmodel.1
#              -DVERSION=X.Y.Z -DWORK=DIR -DOUTPUT=README.txt -P windows-readme.cmake

# The text of the manual page from the line ".SH FIRST" to the next section
# after ".SH LAST".
function(manual_sections text first last result)
  string(FIND "${text}" "\n.SH ${first}\n" begin)
  if(begin EQUAL -1)
    message(FATAL_ERROR "${MANUAL} has no section ${first}")
  endif()
  math(EXPR begin "${begin} + 1")
  string(SUBSTRING "${text}" ${begin} -1 part)
  string(FIND "${part}" "\n.SH ${last}\n" lastBegin)
  if(lastBegin EQUAL -1)
    message(FATAL_ERROR "${MANUAL} has no section ${last} after ${first}")
  endif()
  math(EXPR lastBegin "${lastBegin} + 1")
  string(SUBSTRING "${part}" ${lastBegin} -1 tail)
  string(FIND "${tail}" "\n.SH " tailEnd)
  if(tailEnd EQUAL -1)
    set(length -1)
  else()
    math(EXPR length "${lastBegin} + ${tailEnd}")
  endif()
  string(SUBSTRING "${part}" 0 ${length} part)
  set(${result} "${part}" PARENT_SCOPE)
endfunction()

file(READ "${MANUAL}" manual)
manual_sections("${manual}" "EXIT STATUS" DIAGNOSTICS ORVMODEL_MANUAL_SECTIONS)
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
