// One address to be paid at: title, subtitle, the QR image (or what stands in for it), a line
// under it, and the address in a read-only field with its copy button.

import { Copy, Check } from "lucide-react";
import type { ReactNode } from "react";
import { useId } from "react";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { Textarea } from "../../ui/input";

/** Lines the address field offers before it grows: enough for the longest address at the narrowest card. */
const ADDRESS_ROWS = 3;

export interface AddressCardProps {
  testId: string;
  title: string;
  subtitle: string;
  accent?: boolean;
  /** The QR image, the button that fetches the address, or the placeholder icon. */
  visual: ReactNode;
  note: ReactNode;
  /** The text in the field (the address, or the text shown while there is none). */
  fieldText: string;
  fieldLabel: string;
  copyLabel: string;
  copied: boolean;
  copyDisabled: boolean;
  onCopy: () => void;
}

export function AddressCard({ testId, title, subtitle, accent, visual, note, fieldText, fieldLabel, copyLabel, copied, copyDisabled, onCopy }: AddressCardProps) {
  const fieldId = useId();
  return (
    <section
      data-testid={testId}
      aria-labelledby={`${fieldId}-title`}
      className={cn("flex flex-col gap-4 rounded-xl border p-5 shadow-sm", accent ? "border-primary/60 bg-primary/5" : "bg-card")}
    >
      <header>
        <h2 id={`${fieldId}-title`} className="text-lg font-semibold">
          {title}
        </h2>
        <p className="text-sm text-muted-foreground">{subtitle}</p>
      </header>
      <div className="flex min-h-44 items-center justify-center">{visual}</div>
      <p className="text-center text-xs text-muted-foreground">{note}</p>
      <div className="flex flex-col items-stretch gap-2 sm:flex-row sm:items-center">
        <label htmlFor={fieldId} className="sr-only">
          {fieldLabel}
        </label>
        {/* the whole address, wrapped across lines: the end that users compare is never cut off */}
        <Textarea
          id={fieldId}
          readOnly
          value={fieldText}
          dir="ltr"
          rows={ADDRESS_ROWS}
          spellCheck={false}
          className="technical-value min-h-0 resize-none overflow-hidden font-mono text-xs leading-5 break-all [field-sizing:content]"
          data-testid={`${testId}-field`}
        />
        <Button tone="outline" size="sm" disabled={copyDisabled} onClick={onCopy} data-testid={`${testId}-copy`}>
          {copied ? <Check aria-hidden="true" /> : <Copy aria-hidden="true" />}
          {copyLabel}
        </Button>
      </div>
    </section>
  );
}
