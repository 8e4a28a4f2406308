// The send page as the app routes it: the access gate's permission and the contact picker wired in.

import { ContactPicker } from "../features/contacts/contact-picker";
import { useAccess } from "../features/access/access-context";
import { SendPage } from "../features/send/send-page";
import type { ContactPickerSlotProps } from "../features/send/contact-picker-slot";

function picker(props: ContactPickerSlotProps) {
  return <ContactPicker {...props} />;
}

export function SendRoute() {
  const access = useAccess();
  return (
    <SendPage
      normalAccess={access.normalAccess}
      permissionKey={access.permissionKey}
      isNormalAccessCurrent={access.isNormalAccessCurrent}
      contactPicker={picker}
    />
  );
}
