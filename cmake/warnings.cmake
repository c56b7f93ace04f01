# Warnings are errors on the project's own code, under GCC and the mingw-w64 cross compiler alike.
function(qor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Werror)
endfunction()
