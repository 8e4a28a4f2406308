# The service's Ed25519 public keys are settings of the build: each is absent (empty)
# or 64 lowercase hex characters. The send-authorization key also verifies PSBT approvals.
set(VELMORANT_SEND_AUTHORIZATION_KEY "" CACHE STRING "Service key for send authorizations and PSBT approvals (64 hex)")
set(VELMORANT_RESTORE_GRANT_KEY "" CACHE STRING "Service key for restore grants (64 hex)")
set(VELMORANT_PROFILE_POLICY_KEY "" CACHE STRING "Service key for profile names and signed settings (64 hex)")
foreach(key VELMORANT_SEND_AUTHORIZATION_KEY VELMORANT_RESTORE_GRANT_KEY VELMORANT_PROFILE_POLICY_KEY)
  if(NOT "${${key}}" STREQUAL "" AND NOT "${${key}}" MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${key} must be empty or 64 lowercase hex characters")
  endif()
  string(LENGTH "${${key}}" len)
  if(NOT len EQUAL 0 AND NOT len EQUAL 64)
    message(FATAL_ERROR "${key} must be empty or 64 lowercase hex characters")
  endif()
  # A weak key (not a curve point, or of small order) lets anyone forge signatures that
  # standard verification accepts: such a build is refused. The program checks again at load.
  if(len EQUAL 64)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VELMORANT_KEY_CHECK_SODIUM REQUIRED QUIET libsodium)
    unset(velmorant_key_run CACHE)
    unset(velmorant_key_compile CACHE)
    try_run(velmorant_key_run velmorant_key_compile
      ${CMAKE_BINARY_DIR}/service_key_check ${CMAKE_CURRENT_LIST_DIR}/ServiceKeyCheck.cpp
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${VELMORANT_KEY_CHECK_SODIUM_INCLUDE_DIRS}"
      LINK_LIBRARIES ${VELMORANT_KEY_CHECK_SODIUM_LINK_LIBRARIES}
      COMPILE_OUTPUT_VARIABLE velmorant_key_compile_output
      ARGS ${${key}})
    if(NOT velmorant_key_compile)
      message(FATAL_ERROR "could not build the service key check:\n${velmorant_key_compile_output}")
    endif()
    if(NOT velmorant_key_run EQUAL 0)
      message(FATAL_ERROR "${key} is not a usable Ed25519 public key (not a curve point, or of small order)")
    endif()
  endif()
endforeach()
