// The state of a credential step: the vault password, read from its field only when an attempt
// starts, and the second-factor code with its kind. Taking the credentials empties both at once, so
// the page holds them no longer than the call they are taken for.

import { useCallback, useRef, useState, type RefObject } from "react";
import { factorCodeComplete, normalizeFactorInput, type FactorKind } from "./second-factor";

/** What one attempt takes from the step. */
export interface Credentials {
  password: string;
  factor: FactorKind;
  code: string;
}

export interface CredentialStep {
  passwordRef: RefObject<HTMLInputElement | null>;
  /** The password field holds something (its text stays in the field, never in state). */
  hasPassword: boolean;
  onPasswordInput: (text: string) => void;
  factor: FactorKind;
  /** Another kind of code: the typed code goes. */
  chooseFactor: (kind: FactorKind) => void;
  code: string;
  /** Keeps of typed text what the chosen kind allows. */
  typeCode: (text: string) => void;
  /** True when no code is asked for or the code has the chosen kind's form. */
  codeReady: (required: boolean) => boolean;
  /** Empties the password field and the code. */
  clear: () => void;
  /** Back to the authenticator code, as a step starts. */
  resetFactor: () => void;
  /** Reads the password and the code, then empties both. */
  take: () => Credentials;
}

export function useCredentialStep(): CredentialStep {
  const passwordRef = useRef<HTMLInputElement>(null);
  const [hasPassword, setHasPassword] = useState(false);
  const [factor, setFactor] = useState<FactorKind>("authenticator");
  const [code, setCode] = useState("");

  const clear = useCallback(() => {
    if (passwordRef.current !== null) passwordRef.current.value = "";
    setHasPassword(false);
    setCode("");
  }, []);

  const chooseFactor = useCallback((kind: FactorKind) => {
    setFactor(kind);
    setCode("");
  }, []);

  return {
    passwordRef,
    hasPassword,
    onPasswordInput: (text) => setHasPassword(text !== ""),
    factor,
    chooseFactor,
    code,
    typeCode: (text) => setCode(normalizeFactorInput(factor, text)),
    codeReady: (required) => !required || factorCodeComplete(factor, code),
    clear,
    resetFactor: useCallback(() => setFactor("authenticator"), []),
    take: () => {
      const taken = { password: passwordRef.current?.value ?? "", factor, code };
      clear();
      return taken;
    },
  };
}
