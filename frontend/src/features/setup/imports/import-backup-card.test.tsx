// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LOCALE_STORAGE_KEY } from "../../../i18n/locales";
import { TestProviders } from "../../../testing/test-providers";
import { ImportBackupCard } from "./import-backup-card";

const BACKUP_TEXT = '{"version":1}';
const BACKUP_PASSWORD = "Backup-Staple-Horse-9";
const LOCAL_PASSWORD = "Import-Staple-Horse-3";

let invoke: ReturnType<typeof vi.fn>;
let importAnswer: () => Promise<unknown>;

beforeEach(() => {
  importAnswer = async () => ({ wallet_id: "w-1", wallet_name: "Imported Backup", wallet_kind: "full" });
  invoke = vi.fn(async (command: string) => {
    if (command === "import_portable_backup") return importAnswer();
    return null;
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() };
});

afterEach(() => {
  cleanup();
  localStorage.clear();
});

function show() {
  const props = { onImported: vi.fn(), resetSession: vi.fn() };
  const { container } = render(
    <TestProviders>
      <ImportBackupCard {...props} />
    </TestProviders>,
  );
  return { props, container };
}

/** Chooses the backup file, types both passwords and submits, as a user does. */
async function importWith(container: HTMLElement) {
  const file = new File([BACKUP_TEXT], "savings.velmorant-wallet-backup.json", { type: "application/json" });
  // jsdom's files cannot read themselves
  Object.assign(file, { text: async () => BACKUP_TEXT });
  await userEvent.upload(container.querySelector<HTMLInputElement>('input[type="file"]')!, file);
  await waitFor(() => expect(screen.getByRole("button", { name: file.name })).toBeTruthy());
  await userEvent.type(container.querySelector<HTMLInputElement>("#import-backup-pwd")!, BACKUP_PASSWORD);
  await userEvent.type(container.querySelector<HTMLInputElement>("#import-local-pwd")!, LOCAL_PASSWORD);
  await userEvent.type(container.querySelector<HTMLInputElement>("#import-local-pwd-confirm")!, LOCAL_PASSWORD);
  await userEvent.click(container.querySelector<HTMLButtonElement>('button[type="submit"]')!);
}

describe("backup import card", () => {
  it("imports the chosen file with its backup password under the new vault password", async () => {
    const { props, container } = show();
    await importWith(container);
    await waitFor(() => expect(props.onImported).toHaveBeenCalledTimes(1));
    expect(invoke).toHaveBeenCalledWith("import_portable_backup", {
      backup: BACKUP_TEXT,
      backupPassword: BACKUP_PASSWORD,
      localPassword: LOCAL_PASSWORD,
      walletName: "Imported Backup",
      passwordConfirmation: LOCAL_PASSWORD,
    });
    expect(props.resetSession).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["en-US", "a wrong backup password", "vault authentication failed", /^Incorrect backup password\.$/],
    ["ar", "a wrong backup password", "vault authentication failed", /^كلمة مرور النسخة الاحتياطية غير صحيحة\.$/],
    ["de", "a wrong backup password", "vault authentication failed", /^Falsches Backup-Passwort\.$/],
    ["en-US", "the lockout after wrong ones", "security hold is active", /^Too many wrong passwords\. Try again in (a moment|\d+ s)\.$/],
    ["ar", "the lockout after wrong ones", "security hold is active", /^محاولات كثيرة بكلمة مرور خاطئة\./],
    ["en-US", "another native failure as it comes", "portable backup already exists locally", /^portable backup already exists locally$/],
  ])("in %s shows %s in the page's language", async (locale, _what, rejection, shown) => {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
    importAnswer = async () => Promise.reject(rejection);
    const { props, container } = show();
    await waitFor(() => expect(document.documentElement.lang).toBe(locale));
    await importWith(container);
    expect((await screen.findByRole("alert")).textContent).toMatch(shown);
    expect(container.querySelector<HTMLInputElement>("#import-backup-pwd")!.value).toBe("");
    // a refused backup password (or its lockout) empties only its own field, focused for the next
    // try; any other failure leaves nothing typed behind
    const refusedPassword = rejection !== "portable backup already exists locally";
    const local = refusedPassword ? LOCAL_PASSWORD : "";
    expect(container.querySelector<HTMLInputElement>("#import-local-pwd")!.value).toBe(local);
    expect(container.querySelector<HTMLInputElement>("#import-local-pwd-confirm")!.value).toBe(local);
    if (refusedPassword) expect(document.activeElement).toBe(container.querySelector("#import-backup-pwd"));
    expect(props.onImported).not.toHaveBeenCalled();
  });
});
