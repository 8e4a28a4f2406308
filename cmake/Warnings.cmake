# Our own code builds with every warning as an error.
#
# Every target of ours passes through here, so this is also where the heavy headers most sources
# include (the standard library's, nlohmann-json, and for the tests GoogleTest) are precompiled
# once per target instead of parsed again for every source file. VELMORANT_PRECOMPILED_HEADERS=OFF
# builds without them.
option(VELMORANT_PRECOMPILED_HEADERS "Precompile the common heavy headers of each target" ON)

function(velmorant_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-error=deprecated-declarations
    # GCC 12 at -O3 reports out-of-bounds copies inside std::string's own move (a known false
    # positive that comes and goes with inlining): shown, not fatal.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-error=array-bounds>)
  if(NOT VELMORANT_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 3)
    return()  # a header compiled for one or two sources saves nothing
  endif()
  set(headers <algorithm> <array> <cstdint> <cstring> <expected> <filesystem> <functional> <memory>
    <optional> <span> <string> <string_view> <utility> <vector> <nlohmann/json.hpp>)
  if(target MATCHES "_tests$")
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
