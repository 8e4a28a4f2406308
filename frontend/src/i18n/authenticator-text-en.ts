// English texts of the authenticator screens ("en-CA" reads the same) and of the authenticator
// management panel.

export const authenticatorTextEn = {
  title: "Authenticator",
  disabled: "Status: NOT ENABLED",
  optional: "Optional additional security for Bitcoin sending.",
  unavailable: "Authenticator protection is currently unavailable in this test environment.",
  later: "Not now",
  scanTitle: "1. Scan with an Authenticator app",
  scanBody: "Open Google Authenticator or Microsoft Authenticator, add a new account and scan this QR code.",
  confirmTitle: "2. Confirm the account was added",
  confirmBody:
    "Make sure Velmorant:customer appears with a rotating six-digit code. Otherwise, use the setup key or restart enrollment.",
  show: "Can't scan? Show setup key",
  hide: "Hide setup key",
  important: "Important",
  warning: "Scanning does not complete enrollment. Verify the code below to link your device.",
  codeTitle: "3. Enter the code in Velmorant",
  codeBody: "Enter the current six-digit code from your authenticator app, then press Verify.",
  restart: "Restart enrollment (invalidates current setup key)",
  success: "Authenticator verified successfully",
  fresh: "Fresh setup generated. The previous unverified key is no longer valid.",
  copyError: "Could not copy the setup key. Select and copy it manually.",
  accessRequired: "Authenticator verification is required before wallet access.",
  accessError: "Wallet access could not be confirmed. Check your connection and retry.",
  loginHint: "Enter your current six-digit authenticator code. A backup code is a one-time emergency alternative.",
  backupPlaceholder: "Backup code",
  sixDigits: "Enter exactly six digits.",
  verifyError: "Verification failed. Check your code and connection, then retry.",
  verifyEnter: "Verify & Enter Velmorant",
  checking: "Checking wallet access…",
  continueSessionChanged:
    "The wallet session changed after the authenticator was set up (locked, timed out or renewed). The authenticator is on: unlock the wallet again and enter a code from the app.",
  continueWalletUnreadable:
    "The open wallet could not be read on this device, so wallet access was not confirmed. The authenticator is on: unlock the wallet again and enter a code from the app.",
  continueServiceRefused:
    "The wallet service refused to confirm wallet access. The authenticator is on: press “Continue to wallet” again, or lock and unlock the wallet.",
} as const satisfies Record<string, string>;

export type AuthenticatorTextKey = keyof typeof authenticatorTextEn;

export const authenticatorManagementTextEn = {
  rotateAuthenticator: "Rotate authenticator",
  regenerateBackupCodes: "Regenerate backup codes",
  disableAuthenticator: "Disable authenticator",
  done: "Done",
  regenerateWarning:
    "Generate new backup codes? All previous backup codes will become invalid immediately after successful regeneration.",
  confirmNewCode: "Confirm new code",
  checkingAuthenticator: "Checking authenticator…",
  hideSecret: "Hide setup key",
} as const satisfies Record<string, string>;

export type AuthenticatorManagementTextKey = keyof typeof authenticatorManagementTextEn;
