# Runs bubbles-sim with ARGS (comma-separated) and checks its exit code is RC
# and that what it printed contains EXPECT.
string(REPLACE "," ";" _args "${ARGS}")
execute_process(COMMAND ${SIM} ${_args} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 240)
if(NOT "${_rc}" STREQUAL "${RC}")
  message(FATAL_ERROR "bubbles-sim ${_args}: exit ${_rc}, expected ${RC}\nstdout: ${_out}\nstderr: ${_err}")
endif()
string(FIND "${_out}${_err}" "${EXPECT}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "bubbles-sim ${_args}: no \"${EXPECT}\" in\nstdout: ${_out}\nstderr: ${_err}")
endif()
