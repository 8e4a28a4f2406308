// The code dialog asked before an authenticator management action. It is built directly in the
// document, outside the page's component tree, so the code lives only in its field and in the
// returned promise: nothing of it reaches component state. The dialog closes by itself, answering
// none, as soon as the caller's is-current test fails (checked every 250 ms) or the signal aborts.

import { isBackupCode, isTotpCode, BACKUP_CODE_MAX_LENGTH, TOTP_CODE_LENGTH } from "./totp-format";

export const CODE_DIALOG_RECHECK_MS = 250;

export interface CodeDialogOptions {
  title: string;
  warning?: string;
  cancelLabel: string;
  confirmLabel: string;
  totpLabel: string;
  backupLabel: string;
  backupAllowed: boolean;
  signal?: AbortSignal;
  isCurrent: () => boolean;
}

function acceptable(text: string, backupAllowed: boolean): boolean {
  const code = text.trim();
  return isTotpCode(code) || (backupAllowed && isBackupCode(code));
}

let dialogCount = 0;

/** The entered code, or null when the dialog was cancelled, aborted or overtaken. */
export function requestAuthenticatorCode(options: CodeDialogOptions): Promise<string | null> {
  const { signal, isCurrent, backupAllowed } = options;
  if (signal?.aborted || !isCurrent()) return Promise.resolve(null);

  return new Promise<string | null>((resolve, reject) => {
    const id = `velmorant-code-dialog-${++dialogCount}`;
    const dialog = document.createElement("dialog");
    dialog.className = "qor-code-dialog";
    dialog.setAttribute("aria-labelledby", `${id}-title`);

    const form = document.createElement("form");
    form.setAttribute("autocomplete", "off");
    form.noValidate = true;

    const title = document.createElement("h2");
    title.id = `${id}-title`;
    title.textContent = options.title;
    form.append(title);

    if (options.warning) {
      const warning = document.createElement("p");
      warning.dataset.slot = "code-dialog-warning";
      warning.textContent = options.warning;
      form.append(warning);
    }

    const label = document.createElement("label");
    label.htmlFor = `${id}-code`;
    label.textContent = backupAllowed ? `${options.totpLabel} / ${options.backupLabel}` : options.totpLabel;

    const field = document.createElement("input");
    field.id = `${id}-code`;
    field.type = "password";
    field.autocomplete = "off";
    field.spellcheck = false;
    field.dir = "ltr";
    field.maxLength = backupAllowed ? BACKUP_CODE_MAX_LENGTH : TOTP_CODE_LENGTH;
    field.inputMode = backupAllowed ? "text" : "numeric";
    form.append(label, field);

    const actions = document.createElement("div");
    actions.dataset.slot = "code-dialog-actions";
    const cancel = document.createElement("button");
    cancel.type = "button";
    cancel.textContent = options.cancelLabel;
    const confirm = document.createElement("button");
    confirm.type = "submit";
    confirm.textContent = options.confirmLabel;
    confirm.disabled = true;
    actions.append(cancel, confirm);
    form.append(actions);
    dialog.append(form);

    let settled = false;
    let timer: ReturnType<typeof setInterval> | undefined;
    const onAbort = (): void => finish(null);

    function finish(code: string | null): void {
      if (settled) return;
      settled = true;
      field.value = "";
      if (timer !== undefined) clearInterval(timer);
      signal?.removeEventListener("abort", onAbort);
      if (dialog.open) dialog.close();
      dialog.remove();
      resolve(code);
    }

    field.addEventListener("input", () => {
      confirm.disabled = !acceptable(field.value, backupAllowed);
    });
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      if (!isCurrent()) return finish(null);
      const code = field.value.trim();
      if (acceptable(code, backupAllowed)) finish(code);
    });
    cancel.addEventListener("click", () => finish(null));
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      finish(null);
    });
    dialog.addEventListener("close", () => finish(null));
    signal?.addEventListener("abort", onAbort);
    timer = setInterval(() => {
      if (!isCurrent()) finish(null);
    }, CODE_DIALOG_RECHECK_MS);

    try {
      document.body.append(dialog);
      dialog.showModal();
      field.focus();
    } catch (reason) {
      settled = true;
      clearInterval(timer);
      signal?.removeEventListener("abort", onAbort);
      dialog.remove();
      reject(reason);
    }
  });
}
