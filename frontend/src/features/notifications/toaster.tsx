// The notification area: the open toasts of the page's toast store, drawn once at the top of the
// page. F8 moves focus to it; a toast closes after five seconds (paused while hovered, focused or
// in the background) or when swiped to the right.

import { useLocale } from "../../i18n";
import { TOAST_DURATION_MS, useToast } from "../../lib/toast-store";
import { Toast, ToastClose, ToastDescription, ToastProvider, ToastTitle, ToastViewport } from "../../ui/toast";

export const TOAST_SWIPE_THRESHOLD_PX = 50;
export const NOTIFICATION_HOTKEY = ["F8"];
export const NOTIFICATION_AREA_LABEL = "Notifications ({hotkey})";
export const NOTIFICATION_LABEL = "Notification";

export function Toaster() {
  const { toasts } = useToast();
  const { t } = useLocale();
  return (
    <ToastProvider
      duration={TOAST_DURATION_MS}
      swipeDirection="right"
      swipeThreshold={TOAST_SWIPE_THRESHOLD_PX}
      label={NOTIFICATION_LABEL}
    >
      {toasts.map(({ id, title, description, action, variant, ...props }) => (
        <Toast key={id} variant={variant ?? "default"} {...props}>
          <div className="grid gap-1">
            {title !== undefined && <ToastTitle>{title}</ToastTitle>}
            {description !== undefined && <ToastDescription>{description}</ToastDescription>}
          </div>
          {action}
          <ToastClose label={t("close")} />
        </Toast>
      ))}
      <ToastViewport hotkey={NOTIFICATION_HOTKEY} label={NOTIFICATION_AREA_LABEL} />
    </ToastProvider>
  );
}
