// Send's heading and the line under it: the same over the form, the watch-only card and the card
// that waits for the Bitcoin status, so the screen's first lines never move between them.

import { txText, useLocale } from "../../i18n";

export function SendHeading() {
  const { locale } = useLocale();
  return (
    <header className="flex flex-col gap-1">
      <h1 id="send-title" className="text-2xl font-semibold">
        {txText(locale, "txSendValue")}
      </h1>
      <p className="text-sm text-muted-foreground">{txText(locale, "txSendDescription")}</p>
    </header>
  );
}
