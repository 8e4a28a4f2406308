// The fallback route inside the layout: a card in the theme's colours with the fixed English
// heading and line, and the way back to the overview.

import { AlertCircle, ArrowLeft } from "lucide-react";
import { Link } from "wouter";
import { txText, useLocale } from "../i18n";
import { Button } from "../ui/button";

export function NotFoundPage() {
  const { locale } = useLocale();
  return (
    <section data-screen="not-found" aria-labelledby="not-found-title" className="flex min-h-[60vh] w-full items-center justify-center rounded-xl bg-muted p-6">
      <div className="w-full max-w-md rounded-lg border bg-card p-6 text-card-foreground shadow-sm">
        <div className="mb-4 flex items-center gap-2">
          <AlertCircle aria-hidden="true" className="size-8 shrink-0 text-destructive" />
          {/* English text in every locale: one left-to-right run, its number isolated */}
          <h1 id="not-found-title" className="text-2xl font-bold" dir="ltr">
            <bdi>404</bdi> Page Not Found
          </h1>
        </div>
        <p className="text-sm text-muted-foreground" dir="ltr">
          This page does not exist.
        </p>
        <Button asChild tone="outline" className="mt-6" data-testid="not-found-overview">
          <Link href="/">
            <ArrowLeft aria-hidden="true" className="rtl:rotate-180" />
            {txText(locale, "txOverview")}
          </Link>
        </Button>
      </div>
    </section>
  );
}
