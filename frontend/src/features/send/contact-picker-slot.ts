// The contact picker is another feature's: the app passes it in as this slot.

import type { ReactNode } from "react";

export interface ContactPickerSlotProps {
  walletId: string | null;
  kind: "private" | "bitcoin";
  /** The configured Bitcoin network, or null when none is known. */
  network: string | null;
  recipient: string;
  disabled: boolean;
  onPick: (address: string) => void;
}

export type ContactPickerSlot = (props: ContactPickerSlotProps) => ReactNode;
