# Our own code builds with every warning as an error.
function(velmorant_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-error=deprecated-declarations)
endfunction()
