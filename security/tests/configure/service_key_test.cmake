# Configures a project that reads the service key settings with each case below and checks
# that a weak key stops the configuration and a real key passes.
#   cmake -DVELMORANT_SOURCE_DIR=... -DWORK_DIR=... -P service_key_test.cmake
set(real "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")  # RFC 8032 test 1
set(identity "0100000000000000000000000000000000000000000000000000000000000000")  # small order
set(order_eight "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a")  # small order
set(not_a_point "0200000000000000000000000000000000000000000000000000000000000000")
set(cases
  "VELMORANT_SEND_AUTHORIZATION_KEY=${real}|pass"
  "VELMORANT_SEND_AUTHORIZATION_KEY=${identity}|fail"
  "VELMORANT_RESTORE_GRANT_KEY=${order_eight}|fail"
  "VELMORANT_PROFILE_POLICY_KEY=${not_a_point}|fail")
set(n 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 setting)
  list(GET parts 1 expected)
  math(EXPR n "${n} + 1")
  set(dir "${WORK_DIR}/case-${n}")
  file(REMOVE_RECURSE "${dir}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${VELMORANT_SOURCE_DIR}/security/tests/configure/service_key" -B "${dir}"
            "-DVELMORANT_SOURCE_DIR=${VELMORANT_SOURCE_DIR}" "-D${setting}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${dir}")
  if(expected STREQUAL "pass" AND NOT result EQUAL 0)
    message(FATAL_ERROR "a real key was refused (${setting}):\n${err}")
  endif()
  if(expected STREQUAL "fail")
    if(result EQUAL 0)
      message(FATAL_ERROR "a weak key was accepted (${setting})")
    endif()
    if(NOT err MATCHES "is not a usable Ed25519 public key")
      message(FATAL_ERROR "a weak key failed for another reason (${setting}):\n${err}")
    endif()
  endif()
endforeach()
