# Checks the update-verification key settings. Included by desktop/CMakeLists.txt; also runs on
# its own (tests):  cmake -DVELMORANT_UPDATE_PUBKEY=... -DVELMORANT_RELEASE_BUILD=ON -P UpdateKeyCheck.cmake
#
# A value, when given, must be the base64 of a minisign public-key file (what
# scripts/release-package.sh prints: 152 characters; check_update_pubkey.py tells the form). A release build (VELMORANT_RELEASE_BUILD) must have one, since a
# program without it can never take an update; development builds may leave it empty (their
# update commands then answer "no update public key is configured").
if(NOT VELMORANT_UPDATE_PUBKEY STREQUAL "")
  string(LENGTH "${VELMORANT_UPDATE_PUBKEY}" key_length)
  if(key_length GREATER 152 OR NOT VELMORANT_UPDATE_PUBKEY MATCHES "^[A-Za-z0-9+/]+=*$")
    message(FATAL_ERROR "VELMORANT_UPDATE_PUBKEY must be at most 152 characters of base64 (the value release-package.sh prints)")
  endif()
  find_program(VELMORANT_PYTHON3 python3 REQUIRED)
  execute_process(
    COMMAND ${VELMORANT_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_update_pubkey.py "${VELMORANT_UPDATE_PUBKEY}"
    RESULT_VARIABLE key_check ERROR_VARIABLE key_problem OUTPUT_QUIET)
  if(NOT key_check EQUAL 0)
    message(FATAL_ERROR "VELMORANT_UPDATE_PUBKEY is not a minisign Ed25519 public key: ${key_problem}")
  endif()
elseif(VELMORANT_RELEASE_BUILD)
  message(FATAL_ERROR "a release build needs VELMORANT_UPDATE_PUBKEY (the value release-package.sh prints for the release key)")
endif()
if(VELMORANT_RELEASE_BUILD AND VELMORANT_TEST_AUTOMATION)
  message(FATAL_ERROR "a release build cannot have VELMORANT_TEST_AUTOMATION")
endif()
