# Checks that a build would reach a wallet service before it is installed for users. Included by
# desktop/CMakeLists.txt when configuring, and again by `cmake --install` before it installs
# anything; also runs on its own (tests):
#   cmake -DVELMORANT_API_ORIGIN=... -DVELMORANT_SEND_AUTHORIZATION_KEY=... -DVELMORANT_RESTORE_GRANT_KEY=...
#         -DVELMORANT_PROFILE_POLICY_KEY=... (-DVELMORANT_INSTALL_BUILD=ON | -DVELMORANT_INSTALLING=ON) -P InstallCheck.cmake
#
# An installed copy must reach a wallet service: an origin that exists (not the placeholder, nor
# any other name under the reserved .invalid domain) and the service's three public keys (without
# them it refuses every grant, authorization and signed policy, and the service looks
# unavailable). Configuring with VELMORANT_INSTALL_BUILD=ON refuses a build that lacks them, and a
# test or demo build; installing (VELMORANT_INSTALLING, set by the install step) refuses a build
# that lacks them, and any test build (VELMORANT_TEST_AUTOMATION) or demo (VELMORANT_DEMO), and says
# which service an accepted one connects to. Other builds (tests, the demo, benchmarks) configure
# whatever they lack.
set(VELMORANT_INSTALL_PROBLEMS "")
if(NOT DEFINED VELMORANT_API_ORIGIN OR VELMORANT_API_ORIGIN MATCHES "\\.invalid(:[0-9]+)?$")
  string(APPEND VELMORANT_INSTALL_PROBLEMS
    "\n  VELMORANT_API_ORIGIN is \"${VELMORANT_API_ORIGIN}\", a placeholder: set the https origin of the wallet service")
endif()
foreach(key VELMORANT_SEND_AUTHORIZATION_KEY VELMORANT_RESTORE_GRANT_KEY VELMORANT_PROFILE_POLICY_KEY)
  if("${${key}}" STREQUAL "")
    string(APPEND VELMORANT_INSTALL_PROBLEMS
      "\n  ${key} is not set: set the wallet service's public key for it (64 lowercase hex characters)")
  endif()
endforeach()

if(VELMORANT_INSTALL_BUILD)
  if(VELMORANT_TEST_AUTOMATION OR VELMORANT_DEMO)
    message(FATAL_ERROR "an install build is neither a test build (VELMORANT_TEST_AUTOMATION) nor the demo (VELMORANT_DEMO)")
  endif()
  if(NOT VELMORANT_INSTALL_PROBLEMS STREQUAL "")
    message(FATAL_ERROR "an install build must reach a wallet service:${VELMORANT_INSTALL_PROBLEMS}")
  endif()
endif()

if(VELMORANT_INSTALLING)
  # A test build (window automation) and the demo (its own data folder, the loopback stand-in and
  # its test keys) would put a "Velmorant" menu entry on the system that reaches no real service.
  foreach(setting VELMORANT_TEST_AUTOMATION VELMORANT_DEMO)
    if(${setting})
      message(FATAL_ERROR "this build is configured with ${setting}=ON, so it is not installed: "
        "it is for tests and the demo only. Configure a build without ${setting}, with the wallet service's "
        "settings and -DVELMORANT_INSTALL_BUILD=ON (desktop/README.md, Installing), build it, then install it.")
    endif()
  endforeach()
  if(NOT VELMORANT_INSTALL_PROBLEMS STREQUAL "")
    message(FATAL_ERROR "this build would reach no wallet service, so it is not installed:${VELMORANT_INSTALL_PROBLEMS}\n"
      "Configure it with these settings and -DVELMORANT_INSTALL_BUILD=ON (desktop/README.md, Installing), "
      "build it, then install it.")
  endif()
  message(STATUS "This copy of Velmorant connects to the wallet service at ${VELMORANT_API_ORIGIN}")
endif()
