# Makes one manual page from its scdoc source (run with cmake -P):
#   cmake -DSCDOC=... -DSOURCE=x.scd -DROFF=x.1 -DGZIP_OUT=x.1.gz
#         -DVERSION=1.10 -DDATE_EPOCH=... [-DJAPANESE=ON] -P manpage.cmake
# The source's @PROJECT_VERSION@ becomes the version; the page's date is the
# release date (SOURCE_DATE_EPOCH), so the page comes out the same each time.
# A Japanese page loads groff's ja macros, which let troff break lines
# between Japanese characters. The .gz (gzip -9n) is what a Debian package
# installs.
get_filename_component(work ${ROFF} DIRECTORY)
set(configured ${ROFF}.scd)
set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE} ${configured} @ONLY)
set(ENV{SOURCE_DATE_EPOCH} ${DATE_EPOCH})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${configured} OUTPUT_VARIABLE roff
  ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scdoc ${SOURCE}: ${error}")
endif()
if(JAPANESE)
  string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.mso ja.tmac\n" roff "${roff}")
endif()
file(WRITE ${ROFF} "${roff}")
execute_process(COMMAND gzip -9nc ${ROFF} OUTPUT_FILE ${GZIP_OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip ${ROFF} failed")
endif()
