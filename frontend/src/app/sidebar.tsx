// The fixed navigation column: the logo, the seven entries (the active one is the entry whose
// route equals the current path exactly) and the footer with the program's version.

import { Activity, ArrowDownLeft, ArrowUpRight, LayoutDashboard, RefreshCw, Settings, Shield, type LucideIcon } from "lucide-react";
import { Link, useLocation } from "wouter";
import { useAppVersion } from "../api/app-version";
import { useLocale, useSettingsText, type GeneralKey } from "../i18n";
import { cn } from "../ui/cn";
import { Wordmark } from "../ui/logo";
import { LAYOUT_PATHS } from "./routes";
import { updateTextsFor } from "../features/updates/update-texts";
import { useUpdateDot } from "./update-dot";

type EntryLabel = GeneralKey | "updates";

export const NAVIGATION: ReadonlyArray<{ path: string; label: EntryLabel; icon: LucideIcon }> = [
  { path: LAYOUT_PATHS.dashboard, label: "overview", icon: LayoutDashboard },
  { path: LAYOUT_PATHS.send, label: "send", icon: ArrowUpRight },
  { path: LAYOUT_PATHS.receive, label: "receive", icon: ArrowDownLeft },
  { path: LAYOUT_PATHS.activity, label: "activity", icon: Activity },
  { path: LAYOUT_PATHS.security, label: "security", icon: Shield },
  { path: LAYOUT_PATHS.settings, label: "settings", icon: Settings },
  { path: LAYOUT_PATHS.updates, label: "updates", icon: RefreshCw },
];

/**
 * Locales whose footer words the monospace face cannot draw: it holds Latin letters only, so Cyrillic,
 * Devanagari, CJK, Vietnamese and the Arabic scripts (with their zero-width joiners, which it drew as
 * boxes) take the interface face.
 */
const BEYOND_MONOSPACE: ReadonlySet<string> = new Set(["ru", "hi", "ja", "ko", "zh-CN", "vi", "ar", "fa"]);

export function Sidebar() {
  const [path] = useLocation();
  const { t } = useSettingsText();
  const { locale } = useLocale();
  const updateDot = useUpdateDot();
  const version = useAppVersion();
  const label = (key: EntryLabel) => (key === "updates" ? updateTextsFor(locale).title : t(key));

  return (
    <aside
      data-testid="sidebar"
      className="qor-neon-sidebar sticky top-0 flex h-screen w-64 shrink-0 flex-col border-r border-border bg-card"
    >
      <div>
        <Wordmark label="Velmorant" className="h-9" />
      </div>
      <nav aria-label="Velmorant" className="px-3">
        {NAVIGATION.map(({ path: target, label: key, icon: Icon }) => {
          const active = path === target;
          return (
            <Link
              key={target}
              href={target}
              aria-current={active ? "page" : undefined}
              className={cn(
                "flex items-center gap-3",
                active ? "bg-primary text-primary-foreground" : "text-muted-foreground hover:bg-muted hover:text-foreground",
              )}
            >
              <Icon aria-hidden="true" />
              <span className="flex-1">{label(key)}</span>
              {key === "updates" && updateDot ? (
                <span data-testid="update-dot" aria-hidden="true" className="size-2 rounded-full bg-blue-500" />
              ) : null}
            </Link>
          );
        })}
      </nav>
      {/* Small monospace type where the face has the locale's letters; the words follow the page's
          direction, and the version, a figure, reads left to right in monospace everywhere. */}
      <div data-testid="sidebar-footer" className={cn("mt-auto px-6 py-5 text-xs text-muted-foreground", !BEYOND_MONOSPACE.has(locale) && "font-mono")}>
        <p>
          {t("systemCore")} <bdi dir="ltr" className="font-mono">{`v${version ?? ""}`}</bdi>{" "}
        </p>
        <p>{t("encryptedConnection")}</p>
      </div>
    </aside>
  );
}
