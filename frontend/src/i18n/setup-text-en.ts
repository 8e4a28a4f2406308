// The setup page's English texts: the page frame, creation, restore and imports, the wallet list
// and the setup page's authenticator labels. Every key of the page is here, and every other locale
// holds every key too (in its chunk). Placeholders are written {{name}}.

export const setupTextEn = {
  // Page frame and creation
  nativeRequired: "Native Wallet Required",
  nativeBoundary:
    "Wallet creation, recovery, unlocking, and signing are unavailable in browser preview. Use the Velmorant desktop app.",
  openExistingWallet: "Open Existing Wallet",
  createNewWallet: "Create New Wallet",
  createWalletDescription:
    "Create a new wallet. Keys are generated and encrypted locally within the desktop security boundary.",
  restoreWallet: "Restore Wallet",
  restoreWalletDescription: "Restore your wallet locally using your recovery phrase (12, 18 or 24 words).",
  sessionCodeReason:
    "The wallet service asks for an authenticator code whenever it opens a new session: after an unlock, and when a session ends after 15 minutes.",
  sessionDraftKept: "The payment you were typing is kept and opens again after the code.",
  backupSavedTo: "Backup saved to {{path}}.",
  importBackup: "Import Backup",
  importBackupDescription: "Restore a wallet from an encrypted JSON backup file.",
  walletName: "Wallet Name",
  vaultPassword: "Vault Password",
  passwordMinimum: "12+ characters",
  generateWallet: "Generate Wallet",
  recoveryPhrase: "Recovery Phrase",
  recoveryPhraseWarning:
    "Write down your 24 recovery words in the exact order shown and store them securely offline. They will only be displayed once. Never screenshot, copy, or share your recovery phrase. Velmorant will never ask you to disclose it.",
  verifyBackup: "Verify Backup",
  wordNumber: "Word {{number}}",
  verifyComplete: "Verify & Complete",
  incorrectRecoveryWords: "Incorrect recovery words. Please check your backup carefully.",

  // Authenticator labels of the setup page
  setupAuthenticator: "Set up Authenticator",
  authenticatorVerification: "Authenticator Verification",
  useAuthenticatorCode: "Use Authenticator code",
  useBackupCode: "Use a backup code",
  authenticatorEnrollment: "Authenticator Enrollment",
  saveBackupCodes: "Save these backup codes once:",
  backupCodesSaved: "I saved these codes securely.",
  continueToWallet: "Continue to wallet",
  verify: "Verify",
  authenticatorEnrollmentUnavailable: "Authenticator enrollment unavailable",

  // Restore, watch-only import, backups and recovery packages
  restoredWallet: "Restored Wallet",
  recoveryPhrasePlaceholder: "Enter your 12, 18 or 24 recovery words separated by spaces",
  optionalBip39Passphrase: "Optional BIP-39 Passphrase",
  passphraseWarning:
    "A different passphrase creates a different wallet. Velmorant cannot recover a forgotten passphrase.",
  newVaultPassword: "New Vault Password",
  watchOnlyWallet: "Watch-only Wallet",
  watchOnlyDefaultName: "Watch Only",
  watchOnlyDescription: "Monitor public sources locally without exposing private keys. Cannot be used for signing.",
  label: "Label",
  tracker: "Tracker",
  format: "Format",
  network: "Network",
  publicSource: "Public Source",
  address: "Address",
  extendedPublicKey: "Extended Public Key (xpub)",
  outputDescriptor: "Output Descriptor",
  regtest: "Regtest",
  signet: "Signet",
  enterSource: "Enter {{format}}…",
  importWatchOnly: "Import Watch-Only",
  importedBackup: "Imported Backup",
  backupFile: "Backup File",
  selectBackup: "Select .json backup file",
  failedReadBackup: "Failed to read backup file",
  backupPassword: "Backup Password",
  decryptionPassword: "Decryption password",
  localLockPassword: "For local locking (12+ chars)",
  exportPortableBackup: "Export Portable Backup",
  newBackupPassword: "New backup encryption password",
  confirmBackupPassword: "Confirm backup password",
  exporting: "Exporting…",
  downloadEncryptedBackup: "Download Encrypted Backup",
  exportBackupDescription:
    "Downloads an encrypted JSON file containing your keys. You must remember this backup password to restore it later.",
  encryptedRecoveryPackage: "Encrypted Recovery Package",
  recoveryEncrypted:
    "Recovery packages are encrypted on this device. Velmorant stores ciphertext only; TOTP cannot decrypt a package.",
  createUpload: "Create & Upload",
  recoveryKeyPlaceholder: "Recovery Key (local only)",
  decryptRestore: "Decrypt & Restore Locally",
  encryptedPackagesStored: "Encrypted packages stored on this account:",
  delete: "Delete",
  recoveryPackageUploaded: "Package uploaded. Save the Recovery Key separately; it cannot be recovered.",
  recoveryPackageFailed: "Recovery package failed",
  backupExportFailed: "Backup export failed",
  recoveryCiphertextFetched: "Ciphertext fetched. Enter the locally saved Recovery Key to decrypt.",
  recoveryPackageFetchFailed: "Package fetch failed",
  recoveryPackageDeleteFailed: "Package deletion failed",
  chooseNewVaultPassword: "Choose a new local vault password (12+ characters)",
  vaultPasswordRequired: "A 12+ character vault password is required",
  recoveredWalletName: "Recovered Wallet",
  walletRestoredLocally: "Wallet restored locally. The server never received the Recovery Key.",
  recoveryFailed: "Recovery failed",

  // Local wallet list
  localWallets: "Local Wallets",
  active: "Active",
  watchOnly: "Watch-Only",
  backupVerified: "Backup verified",
  backupNotVerified: "Backup not verified",
  openWallet: "Open Wallet",
  closeWallet: "Close",
  manageWallet: "Manage Wallet",
  closeManagement: "Close Management",
  unlockWallet: "Unlock Wallet",
  openMonitoring: "Open Monitoring",
  enterCockpit: "Enter Cockpit",
  lockVault: "Lock Vault",
  removePasswordPlaceholder: "Password required to remove locally",
  removeLocalWallet: "Remove local wallet",
  removeWalletConfirmation:
    "Remove “{{name}}” from this computer? Server history remains. Continue only after verifying the recovery backup.",
  verifyBeforeRemoval: "Verify the recovery backup before local removal is permitted.",
  vaultFileDamaged:
    "The vault file {{file}} is damaged, so no wallet on this computer can be opened, created or restored. Nothing in the file was changed. To go on, move the file out of the Velmorant data folder and keep it, then restore each wallet from its recovery words or a backup.",
  keyringLocked:
    "Local operating-system protection is unavailable: the system keyring must be unlocked. Unlock it (or sign out and back in), then try again.",
  vaultFileDamagedFolder:
    "The vault file {{file}} is damaged, so no wallet on this computer can be opened, created or restored. Nothing in the file was changed. To go on, move the file out of the Velmorant data folder (shown below) and keep it, then restore each wallet from its recovery words or a backup.",
  keyringNotDefault:
    "This wallet's key is in a keyring other than the default one, so the wallet cannot be opened. Make that keyring the default again in the system's keyring manager, then open the wallet. Nothing needs to be restored.",
  keyringKeyMissing:
    "This wallet's key is no longer in any keyring on this computer, so the wallet cannot be opened. Restore the wallet from its recovery words.",
  keyringLockedOther:
    "This wallet's key is in a locked keyring other than the default one, so the wallet cannot be opened. In the system's keyring manager, unlock that keyring and make it the default again, then open the wallet. Nothing needs to be restored.",
  keyringNoDefault:
    "The system has no default keyring, so wallet keys can be neither read nor stored. In the system's keyring manager, make the keyring that holds your wallet keys the default one (or create one), then try again.",
  vaultUnavailableTitle: "Local wallets cannot be opened",
  walletAlreadyOnDevice:
    "This wallet is already on this device, so it is not restored a second time. Open it with “{{open}}” and its vault password; if it does not open, the reason and the way on are shown there.",
} as const satisfies Record<string, string>;

export type SetupKey = keyof typeof setupTextEn;

/** Canadian English differs in one text. */
export const setupTextEnCa: Partial<Record<SetupKey, string>> = {
  // One casing for the texts the other tables write in sentence case.
  verifyBackup: "Verify backup",
  importWatchOnly: "Import watch-only",
  watchOnly: "Watch-only",
  nativeBoundary:
    "Wallet creation, recovery, unlocking, and signing are unavailable in browser preview. Use the Velmorant desktop application.",
};
