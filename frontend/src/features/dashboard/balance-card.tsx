// One balance of the overview: title, BTC amount, sats, the indicative fiat value and a subtitle.

import { textDirection, useLocale } from "../../i18n";
import { cn } from "../../ui/cn";

export type BalanceCardVariant = "default" | "primary" | "muted";

export interface BalanceCardProps {
  title: string;
  btc: string;
  sats: string;
  fiat: string;
  subtitle: string;
  variant: BalanceCardVariant;
}

const VARIANTS: Record<BalanceCardVariant, string> = {
  default: "border-border bg-card",
  primary: "border-primary/60 bg-primary/10",
  muted: "border-border bg-muted/40",
};

export function BalanceCard({ title, btc, sats, fiat, subtitle, variant }: BalanceCardProps) {
  const { locale } = useLocale();
  return (
    <section data-testid="balance-card" data-variant={variant} className={cn("flex flex-col gap-2 rounded-xl border p-5 shadow-sm", VARIANTS[variant])}>
      <h2 className="text-sm font-medium text-muted-foreground">{title}</h2>
      <p className="text-2xl font-semibold">
        <bdi dir="ltr" className="technical-value">{btc}</bdi>
      </p>
      <p className="text-sm text-muted-foreground">
        {/* isolated, in the locale's direction: an Arabic or Persian reader meets the number first, at the right */}
        <bdi dir={textDirection(locale)} className="tabular-nums">
          {sats}
        </bdi>
      </p>
      <p className="text-sm">
        <bdi dir="ltr" className="technical-value">{fiat}</bdi>
      </p>
      <p className="text-xs tracking-wide text-muted-foreground uppercase">{subtitle}</p>
    </section>
  );
}

export function BalanceCardPlaceholder() {
  return <div data-testid="balance-card-placeholder" aria-hidden="true" className="h-40 animate-pulse rounded-xl border bg-muted/40" />;
}
