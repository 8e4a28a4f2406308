// The checklist beside every new-password form: the five policy rules and whether the
// confirmation matches. Rows turn red only once either field holds something.

import { Circle, CircleCheck, CircleX } from "lucide-react";
import { passwordText } from "../../../i18n/password-text";
import type { PasswordTextKey } from "../../../i18n/password-text-en";
import { PASSWORD_POLICY_RULES, passwordPolicyChecks } from "./password-policy";

export function PasswordPolicyChecklist({
  password,
  confirmation,
  locale = "en-US",
}: {
  password: string;
  confirmation: string;
  locale?: string;
}) {
  const checks = passwordPolicyChecks(password);
  const rows: Array<[PasswordTextKey, boolean]> = [
    ...PASSWORD_POLICY_RULES.map((rule): [PasswordTextKey, boolean] => [rule, checks[rule]]),
    ["match", password !== "" && password === confirmation],
  ];
  const touched = password !== "" || confirmation !== "";
  return (
    <ul data-slot="password-policy-checklist" aria-live="polite" className="space-y-1 text-sm">
      {rows.map(([key, met]) => {
        const state = met ? "met" : touched ? "unmet" : "empty";
        const Icon = met ? CircleCheck : touched ? CircleX : Circle;
        return (
          <li key={key} data-state={state} className="flex items-center gap-2">
            <Icon
              aria-hidden="true"
              className={`size-4 shrink-0 ${met ? "text-emerald-500" : touched ? "text-red-500" : "text-muted-foreground"}`}
            />
            <span>{passwordText(locale, key)}</span>
          </li>
        );
      })}
    </ul>
  );
}
