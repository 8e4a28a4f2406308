// Recovery-only mode with nothing pending: no new payment may start here (English only).

import { BanIcon } from "lucide-react";
import { Card, CardContent } from "../../../ui/card";

export function RestrictedSendScreen() {
  return (
    <Card className="mx-auto w-full max-w-xl" data-testid="transfers-unavailable">
      <CardContent className="grid gap-3 py-6">
        <div className="flex items-center gap-2">
          <BanIcon aria-hidden="true" className="size-5 text-destructive" />
          <h2 className="text-lg font-semibold">Transfers unavailable</h2>
        </div>
        <p className="text-sm">New Velmorant Private and Bitcoin payments cannot be initiated from this wallet in the restricted region.</p>
        <p className="text-sm text-muted-foreground">
          Only checks for an existing unresolved payment are available on this screen. Recovering other existing funds requires the separately
          authorised recovery process.
        </p>
      </CardContent>
    </Card>
  );
}
