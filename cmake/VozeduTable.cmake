# The values of resources/version_table.h that files outside the executables repeat (desktop
# entry, AppStream data, manual pages, the Debian package), read from the table itself so that
# they are written down once. Sets, in the including scope:
#   VOZEDU_PRODUCT_NAME, VOZEDU_COMPANY, VOZEDU_CONTACT, VOZEDU_DESCRIPTION_SV (string table)
#   VOZEDU_COPYRIGHT_YEAR, VOZEDU_LICENSE, VOZEDU_RELEASE_DATE (the defines beside it)
# The version numbers are the project's own (PROJECT_VERSION).

file(READ ${PROJECT_SOURCE_DIR}/resources/version_table.h _vozedu_table)

foreach(_pair "PRODUCT_NAME;ProductName" "COMPANY;CompanyName" "CONTACT;Comments"
              "DESCRIPTION_SV;FileDescription")
  list(GET _pair 0 _var)
  list(GET _pair 1 _key)
  if(NOT _vozedu_table MATCHES "X\\(\"${_key}\", \"([^\"]*)\"\\)")
    message(FATAL_ERROR "version_table.h: no string ${_key}")
  endif()
  set(VOZEDU_${_var} "${CMAKE_MATCH_1}")
endforeach()

foreach(_var COPYRIGHT_YEAR LICENSE RELEASE_DATE)
  if(NOT _vozedu_table MATCHES "#define VOZEDU_${_var} \"([^\"]*)\"")
    message(FATAL_ERROR "version_table.h: no VOZEDU_${_var}")
  endif()
  set(VOZEDU_${_var} "${CMAKE_MATCH_1}")
endforeach()

unset(_vozedu_table)
