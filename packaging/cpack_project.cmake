# Read by cpack before it builds a package: the package's files, and the package itself, are
# dated by the source's date (source_date.sh) unless SOURCE_DATE_EPOCH says otherwise.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND sh ${CPACK_ORVU_SOURCE_DATE}
                  OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_ORVU_SOURCE_DATE} found no date for the package")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${source_date})
endif()
