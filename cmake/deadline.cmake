# For a test's driver, a cmake -P script: the time it was given with -DTIMEOUT=<seconds> (its
# kind's QOR_DRIVER_TIMEOUT_..., from cmake/test-timeouts.cmake, a little less than its test's own
# time-out), which every program it runs shares. A program still running when the time is up is
# stopped by execute_process, and the driver says so, with what the program printed, before ctest
# would stop the driver itself. A driver run by hand, without TIMEOUT, times nothing.
include_guard(GLOBAL)

string(TIMESTAMP qor_deadline_start "%s")
# How execute_process reports a program it stopped at its TIMEOUT.
set(qor_timed_out "Process terminated due to timeout")

# qor_time_left(out): the seconds left of the driver's time, 0 when it is up; nothing without a
# TIMEOUT.
function(qor_time_left out)
  set(left "")
  if(TIMEOUT)
    string(TIMESTAMP now "%s")
    math(EXPR left "${qor_deadline_start} + ${TIMEOUT} - ${now}")
    if(left LESS 0)
      set(left 0)
    endif()
  endif()
  set(${out} "${left}" PARENT_SCOPE)
endfunction()

# qor_run_timeout(out [most]): the arguments "TIMEOUT;<seconds>" for execute_process: what is left
# of the driver's time (a second at least), and at most `most` seconds when given; nothing when
# neither limits it.
function(qor_run_timeout out)
  qor_time_left(left)
  if(left STREQUAL "0")
    set(left 1)
  endif()
  if(ARGC GREATER 1 AND ARGV1 AND (left STREQUAL "" OR ARGV1 LESS left))
    set(left ${ARGV1})
  endif()
  if(left STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} TIMEOUT ${left} PARENT_SCOPE)
  endif()
endfunction()
