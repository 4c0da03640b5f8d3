# Creates the database of a new shop beside the program, unless one is there already:
# a rebuild must never wipe the shop's data.
if(NOT EXISTS "${DB}")
  execute_process(COMMAND "${ADMIN}" init-db "${DB}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not create ${DB}")
  endif()
endif()
