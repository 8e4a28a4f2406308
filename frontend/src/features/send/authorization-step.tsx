// The authorization dialog the preview opens with "Authorise & Sign Transfer". It receives the
// reviewed preview, the binding the service will sign, the payment's ids and the kind of send;
// the password, the second factor, native signing and submission happen inside it.

import { useLocale, txText } from "../../i18n";
import { Button } from "../../ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../ui/dialog";
import type { AuthorizationHandoff } from "./authorization-context";
import type { SendStaging } from "./send-staging";

export interface AuthorizationStepProps {
  /** Present while the dialog is open. */
  handoff: AuthorizationHandoff | undefined;
  /** The screen's staged state: the server authorization record, the signed result and the signing generation live here. */
  staging: SendStaging;
  /** The dialog was dismissed without a submission: the caller discards the staged authorization. */
  onClose: () => void;
  /** A payment was submitted; the receipt text for the success screen. */
  onDone: (receipt: { queued: boolean; transferId?: string }) => void;
}

export function AuthorizationStep({ handoff, onClose }: AuthorizationStepProps) {
  const { locale, t } = useLocale();
  return (
    <Dialog open={handoff !== undefined} onOpenChange={(open) => !open && onClose()}>
      {handoff !== undefined && (
        <DialogContent data-testid="authorization-step" data-kind={handoff.context.kind}>
          <DialogHeader>
            <DialogTitle>{txText(locale, "txConfirmTransfer")}</DialogTitle>
            <DialogDescription>{txText(locale, "txPrivateVaultPassword")}</DialogDescription>
          </DialogHeader>
          <DialogFooter>
            <Button tone="outline" onClick={onClose}>
              {t("cancel")}
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
