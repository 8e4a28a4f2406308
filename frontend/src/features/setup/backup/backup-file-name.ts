// The name of a downloaded portable backup: the wallet's name with every UTF-16 unit that is not
// an ASCII letter or digit replaced by "_", lower-cased, then "-", the time in epoch
// milliseconds and ".velmorant-wallet-backup.json".

export const BACKUP_FILE_SUFFIX = ".velmorant-wallet-backup.json";
export const BACKUP_MEDIA_TYPE = "application/json";

export function backupFileName(walletName: string, nowMs: number): string {
  let safe = "";
  for (let i = 0; i < walletName.length; i += 1) {
    const unit = walletName.charAt(i);
    safe += /[A-Za-z0-9]/.test(unit) ? unit : "_";
  }
  return `${safe.toLowerCase()}-${nowMs}${BACKUP_FILE_SUFFIX}`;
}

/** The file a recovery package is offered as after its upload. */
export function recoveryPackageFileName(nowMs: number): string {
  return `velmorant-recovery-package-${nowMs}.json`;
}
