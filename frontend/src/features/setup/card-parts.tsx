// Pieces every card of the setup page shares: the error box at the top, a labelled input, and
// the new-password block (password, confirmation, checklist and the mismatch line).

import type { ComponentProps } from "react";
import { Input } from "../../ui/input";
import { Label } from "../../ui/label";
import { PasswordPolicyChecklist } from "./password/password-policy-checklist";
import { useSetupTexts } from "./use-setup-texts";

export function ErrorBox({ text }: { text: string }) {
  if (text === "") return null;
  return (
    // dir="auto": a native or service message may be English inside a right-to-left page.
    <p role="alert" dir="auto" className="rounded-md border border-destructive/50 bg-destructive/10 p-3 text-sm text-destructive">
      {text}
    </p>
  );
}

export function LabeledInput({
  id,
  label,
  onValue,
  ...props
}: Omit<ComponentProps<"input">, "onChange"> & { id: string; label: string; onValue: (value: string) => void }) {
  return (
    <div className="space-y-1">
      <Label htmlFor={id}>{label}</Label>
      <Input id={id} className="h-10 text-base" onChange={(event) => onValue(event.target.value)} {...props} />
    </div>
  );
}

export interface NewPasswordFieldsProps {
  /** The password input's id; the confirmation's is the same with "-confirm". */
  id: string;
  label: string;
  placeholder: string;
  password: string;
  confirmation: string;
  onPassword: (value: string) => void;
  onConfirmation: (value: string) => void;
}

export function NewPasswordFields(props: NewPasswordFieldsProps) {
  const text = useSetupTexts();
  const { password, confirmation } = props;
  return (
    <>
      <LabeledInput
        id={props.id}
        type="password"
        label={props.label}
        placeholder={props.placeholder}
        autoComplete="new-password"
        value={password}
        onValue={props.onPassword}
      />
      <LabeledInput
        id={`${props.id}-confirm`}
        type="password"
        label={text.password("confirmPassword")}
        placeholder={text.password("confirmPassword")}
        autoComplete="new-password"
        value={confirmation}
        onValue={props.onConfirmation}
      />
      <PasswordPolicyChecklist password={password} confirmation={confirmation} locale={text.locale} />
      {confirmation !== "" && confirmation !== password ? (
        <p className="text-sm text-destructive">{text.password("passwordsDoNotMatch")}</p>
      ) : null}
    </>
  );
}
