/*
 * Turns a security failure into the text to display and builds the storage failure from a system
 * error code. A plain kind gives a constant sentence, while a kind that carries a detail puts it
 * after a fixed prefix, so the detail must be filled in when the error is made. The text depends
 * on the kind and the detail alone; the OS status is not part of it.
 */
#include "error/security_error.hpp"

namespace velmorant {

SecurityError SecurityError::storage(std::error_code ec) {
  // The code's text and number are both fixed in the detail here. On Linux an errno of 2 gives "No
  // such file or directory (os error 2)", and message() later puts "storage error: " in front.
  return SecurityError(Kind::Storage, ec.message() + " (os error " + std::to_string(ec.value()) + ")");
}

std::string SecurityError::message() const {
  // There is no default case, so a compiler that checks enum switches can point out a new kind
  // without a text.
  switch (kind_) {
    case Kind::WalletLocked: return "wallet is locked";
    case Kind::WalletAlreadyLocked: return "wallet is already locked";
    case Kind::WalletNotFound: return "wallet not found";
    case Kind::InvalidWalletId: return "invalid wallet identifier";
    case Kind::InvalidRecoveryPhrase: return "invalid recovery phrase";
    case Kind::WeakPassword: return "password must contain at least 12 characters";
    case Kind::VaultAuthenticationFailed: return "vault authentication failed";
    case Kind::UnsupportedVaultFormat: return "vault format is unsupported";
    case Kind::InvalidVaultPath: return "vault path is invalid";
    case Kind::InvalidSigningRequest: return "invalid signing request";
    case Kind::WatchOnlyUnsupported: return "watch-only wallets cannot perform this operation";
    case Kind::InvalidWatchOnlyImport: return "watch-only import is invalid: " + detail_;
    case Kind::PortableBackupExists: return "portable backup already exists locally";
    case Kind::SecurityHold: return "security hold is active";
    case Kind::NativeBoundaryUnavailable: return "native desktop boundary is unavailable";
    // The detail is optional here: the factory that takes only a status leaves it empty, and the
    // sentence then ends without the colon.
    case Kind::OsProtectionUnavailable:
      return detail_.empty() ? "local operating-system protection is unavailable"
                             : "local operating-system protection is unavailable: " + detail_;
    case Kind::DpapiDecryptFailed:
      return "Windows Current User DPAPI could not decrypt this vault for the active account";
    case Kind::Storage: return "storage error: " + detail_;
    case Kind::Serialization: return "serialization error: " + detail_;
    case Kind::CryptoFailed: return "cryptographic operation failed";
    case Kind::InvalidPsbt: return "invalid bitcoin PSBT: " + detail_;
    case Kind::LegacyPassphraseMigrationRequired:
      return "this legacy wallet needs its BIP39 passphrase migrated before Bitcoin operations";
    case Kind::WalletKeyMissing:
      return "this wallet's key is missing from the operating-system keyring; restore the wallet from its "
             "recovery words";
    case Kind::WalletKeyInOtherKeyring:
      return "this wallet's key is in a keyring other than the default one; make that keyring the default again to "
             "open the wallet";
    case Kind::ProfileNameKeyMissing: return "the display name's key is missing from the operating-system keyring";
    case Kind::ProfileNameKeyInOtherKeyring:
      return "the display name's key is in a keyring other than the default one";
  }
  // Reached only when kind_ holds a value outside the enum, since each listed kind returns above.
  return "cryptographic operation failed";
}

}  // namespace velmorant
