// The updates page: the installed and the offered version, the state of the last check, the
// release notes, and a check on demand. Installing is not offered in this build: its button is
// always disabled and says so.

import { BellRing, CircleCheck, Download, RefreshCw, ShieldCheck, TriangleAlert } from "lucide-react";
import { useLocale } from "../../i18n";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { Spinner } from "../../ui/spinner";
import { UNKNOWN_VERSION, useUpdates } from "./update-provider";
import { updateStatusTextsFor, updateTextsFor } from "./update-texts";

const PRODUCT_NAME = "Velmorant Wallet";
/** The maker's name under the product name: a build setting. */
const MAKER_NAME = (import.meta.env.VITE_VELMORANT_MAKER_NAME as string | undefined) || "QUORVAST";

const STATUS_TONES = {
  current: {
    box: "border-green-600/40 bg-green-600/10",
    icon: <CircleCheck aria-hidden="true" className="mt-0.5 size-5 shrink-0 text-green-700 dark:text-green-400" />,
  },
  error: {
    box: "border-amber-500/50 bg-amber-500/10",
    icon: <TriangleAlert aria-hidden="true" className="mt-0.5 size-5 shrink-0 text-amber-700 dark:text-amber-300" />,
  },
} as const;

/** The outcome of the last check: a coloured box with its mark, heading and line. */
function StatusBox({ role, tone, heading, text }: { role: "status" | "alert"; tone: keyof typeof STATUS_TONES; heading: string; text: string }) {
  return (
    <div role={role} className={cn("flex items-start gap-3 rounded-xl border p-4", STATUS_TONES[tone].box)}>
      {STATUS_TONES[tone].icon}
      <div className="flex flex-col gap-1">
        <h2 className="font-semibold">{heading}</h2>
        <p className="text-sm text-muted-foreground">{text}</p>
      </div>
    </div>
  );
}

export function UpdatesPage() {
  const { installed, available, phase, check } = useUpdates();
  const { locale } = useLocale();
  const texts = updateTextsFor(locale);
  const status = updateStatusTextsFor(locale);
  const checking = phase === "checking";
  const upToDate = phase === "current" && available === null;

  return (
    <section data-screen="updates" aria-labelledby="updates-title" className="mx-auto flex w-full max-w-2xl flex-col gap-6">
      <header className="flex flex-col gap-1">
        <h1 id="updates-title" className="text-2xl font-semibold">
          {texts.title}
        </h1>
        <p className="text-sm text-muted-foreground">{texts.description}</p>
      </header>

      <div className="flex items-center gap-4 rounded-xl border border-border bg-card p-5">
        <div className="flex size-12 items-center justify-center rounded-full bg-primary/10">
          <ShieldCheck aria-hidden="true" className="size-6 text-primary" />
        </div>
        <div className="flex flex-col">
          <p className="text-base font-semibold">{PRODUCT_NAME}</p>
          <p className="text-sm text-muted-foreground">{MAKER_NAME}</p>
        </div>
      </div>

      <dl className="grid gap-4 sm:grid-cols-2">
        <div className="rounded-xl border border-border bg-card p-4">
          <dt className="text-sm text-muted-foreground">{texts.installed}</dt>
          <dd dir="ltr" title={installed} data-testid="installed-version" className="mt-1 text-start font-mono text-lg">
            {installed}
          </dd>
        </div>
        <div className="rounded-xl border border-border bg-card p-4">
          <dt className="text-sm text-muted-foreground">{texts.available}</dt>
          <dd data-testid="available-version" className={cn("mt-1 text-lg", upToDate ? "font-semibold text-green-700 dark:text-green-400" : "font-mono")}>
            {upToDate ? status.upToDate : <span dir="ltr">{available?.version ?? UNKNOWN_VERSION}</span>}
          </dd>
        </div>
      </dl>

      {phase === "available" && (
        <p className="flex items-center gap-2 text-sm font-medium">
          <BellRing aria-hidden="true" className="size-4 text-primary" />
          {texts.notification}
        </p>
      )}

      {upToDate && (
        <StatusBox role="status" tone="current" heading={status.noUpdates} text={status.latest} />
      )}

      {checking && (
        <div className="flex items-center gap-3 rounded-xl border border-border bg-card p-4">
          <Spinner label={texts.checking} />
          <p className="text-sm">{texts.checking}</p>
        </div>
      )}

      {phase === "error" && <StatusBox role="alert" tone="error" heading={status.unableToCheck} text={texts.failed} />}

      <Button className="w-full" onClick={() => void check()} disabled={checking}>
        <RefreshCw aria-hidden="true" className={cn(checking && "animate-spin")} />
        {checking ? texts.checking : texts.check}
      </Button>

      {available !== null && (
        <section aria-labelledby="update-notes-title" className="flex flex-col gap-3">
          <h2 id="update-notes-title" className="text-lg font-semibold">
            {texts.notes}
          </h2>
          <div data-testid="update-notes" className="rounded-xl border border-border bg-card p-4 text-sm break-words whitespace-pre-wrap">
            {available.notes === null || available.notes.trim() === "" ? texts.noNotes : available.notes}
          </div>
          <Button className="w-full" disabled aria-describedby="update-pending">
            <Download aria-hidden="true" />
            {texts.updateNow}
          </Button>
          <p id="update-pending" className="text-center text-sm text-muted-foreground">
            {texts.pending}
          </p>
        </section>
      )}
    </section>
  );
}
