# qor_make_package(PACKAGE BUILD OUT VERSION MADE): runs tools/package (PACKAGE) on the Windows
# build BUILD with its zips going into OUT, and puts what it said, stdout then stderr, into the
# variable MADE. Stops the script unless it succeeded and made OUT/QORMapEditor-VERSION.zip. The
# including script has included cmake/deadline.cmake.
function(qor_make_package package build out version made)
  qor_run_timeout(limit)
  execute_process(COMMAND ${package} --build ${build} --out ${out} RESULT_VARIABLE status
    OUTPUT_VARIABLE said ERROR_VARIABLE errors ${limit})
  set(zip ${out}/QORMapEditor-${version}.zip)
  if(NOT status EQUAL 0 OR NOT EXISTS ${zip})
    message(FATAL_ERROR "tools/package failed (${status}), or made no ${zip}:\n${said}${errors}")
  endif()
  set(${made} "${said}${errors}" PARENT_SCOPE)
endfunction()
