// Shown while the service does not grant normal access (region, connection, a withdrawn grant,
// or manage mode under a hold): why, a retry, and the wallet options panel.

import { ShieldAlert } from "lucide-react";
import type { ReactNode } from "react";
import { accessText, accessTitleKey, regionBodyKey } from "../../api/access";
import type { AccessTextKey } from "../../api/access-texts";
import { textDirection, useLocale } from "../../i18n";
import { Button } from "../../ui/button";
import { Spinner } from "../../ui/spinner";
import type { RegionAccess } from "./region-access";

const SHOWN_MESSAGE_KEYS: ReadonlySet<AccessTextKey> = new Set(["serviceBody", "regionBody", "connectionBody"]);

/** The body key the screen leads with: a service, region or connection message, else the record's code. */
export function shownAccessKey(message: AccessTextKey | null, record: RegionAccess): AccessTextKey {
  if (message !== null && SHOWN_MESSAGE_KEYS.has(message)) return message;
  return regionBodyKey(record.code);
}

export interface RestrictedScreenProps {
  record: RegionAccess;
  message: AccessTextKey | null;
  /** An existing-wallet check runs: the buttons are disabled and "Verifying access…" shows. */
  busy: boolean;
  optionsOpen: boolean;
  onRetry: () => void;
  onToggleOptions: () => void;
  /** The options panel's content. */
  options: ReactNode;
}

export function RestrictedScreen({ record, message, busy, optionsOpen, onRetry, onToggleOptions, options }: RestrictedScreenProps) {
  const { locale } = useLocale();
  const text = (key: AccessTextKey) => accessText(locale, key);
  const shown = shownAccessKey(message, record);
  const note: AccessTextKey | null = busy ? "checking" : message !== null && message !== shown ? message : null;

  return (
    <main
      lang={locale}
      dir={textDirection(locale)}
      data-testid="restricted-screen"
      className="flex min-h-screen flex-col items-center bg-background p-6 text-foreground"
    >
      <section
        role="alert"
        aria-labelledby="restricted-access-title"
        className="mt-[10vh] flex w-full max-w-md flex-col items-center gap-4"
      >
        <div className="flex size-14 items-center justify-center rounded-full bg-destructive/10">
          <ShieldAlert aria-hidden="true" className="size-7 text-destructive" />
        </div>
        <h1 id="restricted-access-title" className="w-full text-start text-2xl font-semibold">
          {text(accessTitleKey(shown))}
        </h1>
        <p className="w-full text-start text-muted-foreground">{text(shown)}</p>
      </section>
      <div className="mt-6 flex w-full max-w-md flex-col gap-2">
        <Button className="w-full" onClick={onRetry} disabled={busy}>
          {text("retry")}
        </Button>
        <Button
          className="w-full"
          tone="outline"
          onClick={onToggleOptions}
          disabled={busy}
          aria-expanded={optionsOpen}
          aria-controls="wallet-options-panel"
        >
          {text(optionsOpen ? "close" : "options")}
        </Button>
        {note !== null &&
          (busy ? (
            <p role="status" className="flex items-center justify-center gap-2 text-sm text-muted-foreground">
              <Spinner label={text("checking")} aria-hidden="true" role="presentation" />
              {text(note)}
            </p>
          ) : (
            <p role="alert" className="text-sm text-destructive">
              {text(note)}
            </p>
          ))}
      </div>
      {optionsOpen && (
        <div id="wallet-options-panel" data-testid="wallet-options-panel" className="mt-8 w-full max-w-3xl">
          {options}
        </div>
      )}
    </main>
  );
}
