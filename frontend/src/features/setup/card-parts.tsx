// Pieces every card of the setup page shares: the error box at the top, the card with a form, a
// labelled input, the wallet-name field, the new-password block (password, confirmation, checklist
// and the mismatch line) with its state, and the submit button the password policy gates.

import type { LucideIcon } from "lucide-react";
import { useState, type ComponentProps, type FormEvent, type ReactNode } from "react";
import { Input } from "../../ui/input";
import { Label } from "../../ui/label";
import { meetsPasswordPolicy } from "./password/password-policy";
import { PasswordPolicyChecklist } from "./password/password-policy-checklist";
import { SetupCard } from "./setup-card";
import { useSetupTexts } from "./use-setup-texts";

/** The longest wallet name the fields take, in UTF-16 units. */
export const WALLET_NAME_MAX_UNITS = 64;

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

export interface FormCardProps {
  icon: LucideIcon;
  title: string;
  error: string;
  description?: string;
  onSubmit: (event: FormEvent) => void;
  children: ReactNode;
}

/** A setup card whose content is one form: the error box, the description, then the fields. */
export function FormCard({ icon, title, error, description, onSubmit, children }: FormCardProps) {
  return (
    <SetupCard icon={icon} title={title}>
      <ErrorBox text={error} />
      {description === undefined ? null : <p className="text-sm text-muted-foreground">{description}</p>}
      <form className="space-y-4" onSubmit={onSubmit} noValidate>
        {children}
      </form>
    </SetupCard>
  );
}

/** The name the new wallet gets. */
export function WalletNameField(props: Omit<ComponentProps<typeof LabeledInput>, "maxLength" | "autoComplete">) {
  return <LabeledInput maxLength={WALLET_NAME_MAX_UNITS} autoComplete="off" {...props} />;
}

/** A new vault password and its confirmation, as typed. */
export interface NewPassword {
  password: string;
  confirmation: string;
  onPassword: (value: string) => void;
  onConfirmation: (value: string) => void;
  /** The password meets the policy and the confirmation repeats it. */
  acceptable: boolean;
  /** Empties both fields. */
  clear: () => void;
  /** Reads both, then empties the fields: the password leaves them before a command is issued. */
  take: () => { password: string; confirmation: string };
  /**
   * Puts taken passwords back into their fields after a command refused something else (a phrase,
   * another password): what was right is not to be typed again.
   */
  giveBack: (typed: { password: string; confirmation: string }) => void;
}

export function useNewPassword(): NewPassword {
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const clear = () => {
    setPassword("");
    setConfirmation("");
  };
  return {
    password,
    confirmation,
    onPassword: setPassword,
    onConfirmation: setConfirmation,
    acceptable: meetsPasswordPolicy(password) && confirmation === password,
    clear,
    take: () => {
      clear();
      return { password, confirmation };
    },
    giveBack: (typed) => {
      setPassword(typed.password);
      setConfirmation(typed.confirmation);
    },
  };
}

export interface NewPasswordFieldsProps {
  /** The password input's id; the confirmation's is the same with "-confirm". */
  id: string;
  label: string;
  placeholder: string;
  value: NewPassword;
}

export function NewPasswordFields({ value, ...props }: NewPasswordFieldsProps) {
  const text = useSetupTexts();
  const { password, confirmation } = value;
  return (
    <>
      <LabeledInput
        id={props.id}
        type="password"
        label={props.label}
        placeholder={props.placeholder}
        autoComplete="new-password"
        value={password}
        onValue={value.onPassword}
      />
      <LabeledInput
        id={`${props.id}-confirm`}
        type="password"
        label={text.password("confirmPassword")}
        placeholder={text.password("confirmPassword")}
        autoComplete="new-password"
        value={confirmation}
        onValue={value.onConfirmation}
      />
      <PasswordPolicyChecklist password={password} confirmation={confirmation} locale={text.locale} />
      {/* the line's room is kept while it is empty, so the card does not move as it comes and goes */}
      <p className="min-h-5 text-sm text-destructive" data-testid="password-mismatch">
        {confirmation !== "" && confirmation !== password ? text.password("passwordsDoNotMatch") : null}
      </p>
    </>
  );
}

/** The card's submit button, drawn as the password policy's gate. */
export function PolicySubmitButton({ disabled, children }: { disabled: boolean; children: ReactNode }) {
  return (
    <button type="submit" className="qor-generate-wallet" data-password-policy="true" disabled={disabled}>
      {children}
    </button>
  );
}
