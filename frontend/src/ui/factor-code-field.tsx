// The second-factor part of a credential dialog: two pressed-state toggles (authenticator code or
// backup code) and one masked, left-to-right code input labelled by the chosen kind.

import { cn } from "./cn";
import { Input } from "./input";

export type FactorCodeKind = "authenticator" | "backup";

export interface FactorCodeFieldProps {
  id: string;
  kind: FactorCodeKind;
  onKind: (kind: FactorCodeKind) => void;
  value: string;
  onValue: (text: string) => void;
  labels: Readonly<Record<FactorCodeKind, string>>;
  disabled?: boolean;
}

export function FactorCodeField({ id, kind, onKind, value, onValue, labels, disabled = false }: FactorCodeFieldProps) {
  return (
    <div className="flex flex-col gap-2" data-slot="factor-code-field">
      <div className="flex gap-2">
        {(["authenticator", "backup"] as const).map((option) => (
          <button
            key={option}
            type="button"
            aria-pressed={kind === option}
            disabled={disabled}
            onClick={() => onKind(option)}
            className={cn(
              "rounded-md border px-3 py-1.5 text-xs disabled:opacity-50",
              kind === option ? "border-primary bg-primary/10 text-foreground" : "border-border text-muted-foreground",
            )}
          >
            {labels[option]}
          </button>
        ))}
      </div>
      <label htmlFor={id} className="text-sm font-medium">
        {labels[kind]}
      </label>
      <Input
        id={id}
        type="password"
        dir="ltr"
        autoComplete="one-time-code"
        inputMode={kind === "authenticator" ? "numeric" : "text"}
        maxLength={kind === "authenticator" ? 6 : 32}
        className="text-center font-mono tracking-widest"
        value={value}
        disabled={disabled}
        onChange={(event) => onValue(event.target.value)}
      />
    </div>
  );
}
