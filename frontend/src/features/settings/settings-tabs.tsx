// The settings page's vertical tab list. Only the selected tab is in the tab order; Tab moves on
// into its panel's first control, the arrow keys (wrapping), Home and End choose another tab and
// focus it on the next animation frame. A click selects without moving focus.

import type { KeyboardEvent } from "react";
import { cn } from "../../ui/cn";

export const SETTINGS_TABS = ["profile", "appearance", "security", "notifications", "contacts"] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export const tabId = (tab: SettingsTab) => `settings-tab-${tab}`;
export const panelId = (tab: SettingsTab) => `settings-panel-${tab}`;
export const firstControlId = (tab: SettingsTab) => `settings-panel-${tab}-first`;

/** The tab a key chooses from the current one, or null for a key the list does not handle. */
export function tabForKey(current: SettingsTab, key: string): SettingsTab | null {
  const index = SETTINGS_TABS.indexOf(current);
  const count = SETTINGS_TABS.length;
  switch (key) {
    case "ArrowDown":
    case "ArrowRight":
      return SETTINGS_TABS[(index + 1) % count]!;
    case "ArrowUp":
    case "ArrowLeft":
      return SETTINGS_TABS[(index - 1 + count) % count]!;
    case "Home":
      return SETTINGS_TABS[0];
    case "End":
      return SETTINGS_TABS[count - 1]!;
    default:
      return null;
  }
}

export interface SettingsTabListProps {
  selected: SettingsTab;
  onSelect: (tab: SettingsTab) => void;
  label: string;
  labels: Readonly<Record<SettingsTab, string>>;
}

export function SettingsTabList({ selected, onSelect, label, labels }: SettingsTabListProps) {
  function onKeyDown(tab: SettingsTab, event: KeyboardEvent<HTMLButtonElement>) {
    if (event.key === "Tab" && !event.shiftKey) {
      const first = document.getElementById(firstControlId(tab));
      if (first !== null) {
        event.preventDefault();
        first.focus();
      }
      return;
    }
    const next = tabForKey(tab, event.key);
    if (next === null) return;
    event.preventDefault();
    onSelect(next);
    requestAnimationFrame(() => document.getElementById(tabId(next))?.focus());
  }

  return (
    <div role="tablist" aria-label={label} aria-orientation="vertical" className="flex flex-col gap-1 md:w-48">
      {SETTINGS_TABS.map((tab) => {
        const active = tab === selected;
        return (
          <button
            key={tab}
            type="button"
            role="tab"
            id={tabId(tab)}
            aria-selected={active}
            aria-controls={panelId(tab)}
            tabIndex={active ? 0 : -1}
            onClick={() => onSelect(tab)}
            onKeyDown={(event) => onKeyDown(tab, event)}
            className={cn(
              "rounded-md px-3 py-2 text-start text-sm transition-colors focus-visible:outline-2 focus-visible:outline-ring",
              active ? "bg-muted font-semibold text-foreground" : "text-muted-foreground hover:bg-muted/60",
            )}
          >
            {labels[tab]}
          </button>
        );
      })}
    </div>
  );
}
