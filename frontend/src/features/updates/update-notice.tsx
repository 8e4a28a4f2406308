// The floating notice of an offered update: a link to the updates page, kept off the screens
// where it would get in the way (the updates page itself, sending and wallet setup). It is mounted
// with the update provider, above every gate, so it shows on any screen the window is on.

import { ArrowRight, BellRing } from "lucide-react";
import { Link, useLocation } from "wouter";
import { useLocale } from "../../i18n";
import { useUpdates } from "./update-provider";
import { updateTextsFor } from "./update-texts";

export const UPDATES_PATH = "/updates";
const HIDDEN_UNDER = ["/send", "/wallet-setup"];
/** The updates route as the router matches it: any case, one trailing slash. */
const UPDATES_ROUTE = /^\/updates\/?$/i;

/** Compared as the router compares routes, so "/Send" hides it as "/send" does. */
export function noticeHiddenOn(path: string): boolean {
  const lower = path.toLowerCase();
  return UPDATES_ROUTE.test(path) || HIDDEN_UNDER.some((prefix) => lower.startsWith(prefix));
}

export function UpdateNotice() {
  const { available, phase } = useUpdates();
  const [path] = useLocation();
  const { locale } = useLocale();
  if (available === null || phase !== "available" || noticeHiddenOn(path)) return null;
  const texts = updateTextsFor(locale);
  return (
    <Link
      href={UPDATES_PATH}
      data-testid="update-notice"
      className="fixed right-4 bottom-4 z-50 flex items-center gap-3 rounded-xl border border-primary/40 bg-card px-4 py-3 text-card-foreground shadow-lg hover:bg-muted"
    >
      <BellRing aria-hidden="true" className="size-5 text-primary" />
      <span className="flex flex-col">
        <span className="text-sm font-semibold">{texts.notification}</span>
        <span className="text-xs text-muted-foreground" dir="ltr">
          Velmorant {available.version}
        </span>
      </span>
      <ArrowRight aria-hidden="true" className="size-4 rtl:rotate-180" />
    </Link>
  );
}
