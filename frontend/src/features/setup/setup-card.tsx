// Every card of the setup page: a bordered section with a round icon badge and its title as a
// level-2 heading above its content.

import type { LucideIcon } from "lucide-react";
import { useId, type ReactNode } from "react";

export function SetupCard({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children: ReactNode }) {
  const titleId = useId();
  return (
    <section
      aria-labelledby={titleId}
      className="space-y-4 rounded-xl border bg-card p-6 text-card-foreground shadow-sm"
    >
      <div className="flex items-center gap-3">
        <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-primary/15 text-primary">
          <Icon aria-hidden="true" className="size-5" />
        </span>
        <h2 id={titleId} className="text-lg font-semibold">
          {title}
        </h2>
      </div>
      {children}
    </section>
  );
}
