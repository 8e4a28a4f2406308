// The gate's wait: a centred turning mark, 32 px, in the primary colour.

import { useLocale } from "../i18n";
import { Spinner } from "../ui/spinner";

export function FullWindowSpinner() {
  const { t } = useLocale();
  return (
    <div className="flex min-h-screen items-center justify-center" data-testid="phase-checking">
      <Spinner label={t("loading")} className="size-8 text-primary" />
    </div>
  );
}
