// A modal dialog that asks for one password: the vault password of the open wallet, or a new
// vault password held to the new-password policy (then with the checklist, and its button
// enabled only when the policy is met). `ask` answers the typed password, or null when the
// dialog is dismissed; the field is emptied as soon as it answers.

import { useCallback, useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { Button } from "../../ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../../ui/dialog";
import { Input } from "../../ui/input";
import { meetsPasswordPolicy } from "./password/password-policy";
import { PasswordPolicyChecklist } from "./password/password-policy-checklist";
import { useSetupTexts } from "./use-setup-texts";

export interface PasswordPromptOptions {
  title: string;
  /** A new password: the checklist is shown and the policy must hold. */
  newPassword?: boolean;
}

interface Pending extends PasswordPromptOptions {
  resolve: (password: string | null) => void;
}

export function usePasswordPrompt(): { ask: (options: PasswordPromptOptions) => Promise<string | null>; element: ReactNode } {
  const text = useSetupTexts();
  const [pending, setPending] = useState<Pending | null>(null);
  const [value, setValue] = useState("");
  const current = useRef<Pending | null>(null);
  useEffect(
    () => () => {
      current.current?.resolve(null);
      current.current = null;
    },
    [],
  );

  const ask = useCallback(
    (options: PasswordPromptOptions) =>
      new Promise<string | null>((resolve) => {
        current.current?.resolve(null);
        const next = { ...options, resolve };
        current.current = next;
        setValue("");
        setPending(next);
      }),
    [],
  );

  function answer(password: string | null) {
    const waiting = current.current;
    current.current = null;
    setValue("");
    setPending(null);
    waiting?.resolve(password);
  }

  const allowed = pending !== null && (pending.newPassword === true ? meetsPasswordPolicy(value) : value !== "");

  function submit(event: FormEvent) {
    event.preventDefault();
    if (allowed) answer(value);
  }

  const element = (
    <Dialog open={pending !== null} onOpenChange={(open) => (open ? undefined : answer(null))}>
      {pending !== null ? (
        <DialogContent aria-describedby={undefined} closeLabel={text.general("close")}>
          <form className="grid gap-4" onSubmit={submit} noValidate>
            <DialogHeader>
              <DialogTitle>{pending.title}</DialogTitle>
            </DialogHeader>
            <Input
              type="password"
              className="h-10 text-base"
              aria-label={pending.title}
              autoFocus
              autoComplete={pending.newPassword === true ? "new-password" : "current-password"}
              value={value}
              onChange={(event) => setValue(event.target.value)}
            />
            {pending.newPassword === true ? (
              <PasswordPolicyChecklist password={value} confirmation={value} locale={text.locale} />
            ) : null}
            <DialogFooter>
              <Button tone="outline" onClick={() => answer(null)}>
                {text.general("cancel")}
              </Button>
              <Button type="submit" data-password-policy={pending.newPassword === true ? "true" : undefined} disabled={!allowed}>
                {text.general("confirm")}
              </Button>
            </DialogFooter>
          </form>
        </DialogContent>
      ) : null}
    </Dialog>
  );
  return { ask, element };
}
