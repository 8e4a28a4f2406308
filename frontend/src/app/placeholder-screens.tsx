// Stand-ins for the routed screens until each arrives with its own feature folder: a heading
// with the screen's name, so navigation and the gates can be seen working.

import type { ReactNode } from "react";
import { useLocale, type GeneralKey } from "../i18n";
import { shellTexts, type ShellTextKey } from "./shell-texts";

function useShellText(): (key: ShellTextKey) => string {
  const { locale } = useLocale();
  const texts = shellTexts(locale);
  return (key) => texts[key];
}

function Pending({ screen, title, children }: { screen: string; title: string; children?: ReactNode }) {
  const text = useShellText();
  return (
    <section data-screen={screen} aria-labelledby={`${screen}-title`} className="flex flex-col gap-3">
      <h1 id={`${screen}-title`} className="text-2xl font-semibold">
        {title}
      </h1>
      <p className="text-sm text-muted-foreground">{text("screenPending")}</p>
      {children}
    </section>
  );
}

function general(key: GeneralKey, screen: string) {
  return function GeneralScreen() {
    const { t } = useLocale();
    return <Pending screen={screen} title={t(key)} />;
  };
}

/** The options panel's send page, status checks of earlier payments only. */
export const RecoverySendPage = general("send", "send-recovery");
