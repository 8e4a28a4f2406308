// The fields of a credential step: the vault password and, when a second factor is asked for, the
// code field with its kind toggles. The state comes from the caller; every text is a prop.

import type { Ref } from "react";
import { FactorCodeField, type FactorCodeKind } from "./factor-code-field";
import { Input } from "./input";

/** The step's state the fields show and change. */
export interface CredentialFieldState {
  passwordRef: Ref<HTMLInputElement>;
  onPasswordInput: (text: string) => void;
  factor: FactorCodeKind;
  chooseFactor: (kind: FactorCodeKind) => void;
  code: string;
  typeCode: (text: string) => void;
}

export interface CredentialFieldsProps {
  step: CredentialFieldState;
  passwordId: string;
  codeId: string;
  labels: { password: string; factor: Readonly<Record<FactorCodeKind, string>> };
  /** The second-factor field shows only while a code is asked for. */
  askCode: boolean;
  disabled: boolean;
  /** The password field's own state where it differs from the code field's. */
  passwordDisabled?: boolean;
}

export function CredentialFields({ step, passwordId, codeId, labels, askCode, disabled, passwordDisabled = disabled }: CredentialFieldsProps) {
  return (
    <>
      <div className="flex flex-col gap-2">
        <label htmlFor={passwordId} className="text-sm font-medium">
          {labels.password}
        </label>
        <Input
          id={passwordId}
          ref={step.passwordRef}
          type="password"
          autoComplete="current-password"
          disabled={passwordDisabled}
          onChange={(event) => step.onPasswordInput(event.target.value)}
        />
      </div>
      {askCode && (
        <FactorCodeField
          id={codeId}
          kind={step.factor}
          onKind={step.chooseFactor}
          value={step.code}
          onValue={step.typeCode}
          labels={labels.factor}
          disabled={disabled}
        />
      )}
    </>
  );
}
