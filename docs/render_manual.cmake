# Renders the manual into one complete HTML page:
#   cmake -DCMARK=cmark -DSOURCE=manual.md -DTEMPLATE=manual.html.in -DOUTPUT=manual.html
#         -DVERSION=x.y.z -P render_manual.cmake
# Anything the converter complains about, or quietly drops, fails the build: a manual that
# lost a part of itself is not one to ship.
execute_process(
    COMMAND ${CMARK} --validate-utf8 ${SOURCE}
    OUTPUT_VARIABLE MANUAL_BODY
    ERROR_VARIABLE complaints
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmark failed on ${SOURCE} (${result}): ${complaints}")
endif()
if(NOT complaints STREQUAL "")
    message(FATAL_ERROR "cmark warned about ${SOURCE}:\n${complaints}")
endif()
# cmark replaces raw HTML and unsafe links by comments or empty links, and bytes that are not
# UTF-8 by U+FFFD, without a word.
if(MANUAL_BODY MATCHES "raw HTML omitted")
    message(FATAL_ERROR "${SOURCE} holds raw HTML, which cmark leaves out; write it in Markdown")
endif()
if(MANUAL_BODY MATCHES "href=\"\"|src=\"\"")
    message(FATAL_ERROR "${SOURCE} holds a link that cmark judged unsafe and emptied")
endif()
string(FIND "${MANUAL_BODY}" "�" replaced)
if(NOT replaced EQUAL -1)
    message(FATAL_ERROR "${SOURCE} holds bytes that are not UTF-8")
endif()
file(READ ${TEMPLATE} page)
string(CONFIGURE "${page}" page @ONLY)
# Written every time, so that the page is newer than what it was made from.
file(WRITE ${OUTPUT} "${page}")
