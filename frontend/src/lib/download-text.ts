// Hands a text to the browser as a file download: a temporary object link clicked once. The
// desktop host saves it where the user chooses. The link is revoked a little later, once the
// host has had time to read the data (revoking at once can end the download before it starts).

export const DOWNLOAD_REVOKE_DELAY_MS = 60_000;

export function downloadText(fileName: string, text: string, mediaType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: mediaType }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_REVOKE_DELAY_MS);
}
