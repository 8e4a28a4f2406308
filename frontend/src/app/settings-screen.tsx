// The settings and security pages as routed screens: the settings page is rebuilt for each session
// identity and receives the display-name field, the contacts tab and the authenticator panel from
// their features.

import { useMemo } from "react";
import { useLocation } from "wouter";
import { AuthenticatorManagementPanel } from "../features/authenticator/management-panel";
import { desktopAuthenticatorServices } from "../features/authenticator/desktop-services";
import { ContactsTab } from "../features/contacts/contacts-tab";
import { contactsText } from "../features/contacts/contacts-text";
import { DisplayNameField } from "../features/profile-name/display-name-field";
import { profileNameText } from "../features/profile-name/profile-name-texts";
import { SettingsPage } from "../features/settings/settings-page";
import { useLocale } from "../i18n";
import { NO_SESSION } from "../api/session-query-key";
import { useWalletSessionIdentity } from "../session/use-wallet-session-identity";

export { SecurityPage as SecurityScreen } from "../features/security/security-page";

export function SettingsScreen() {
  const identity = useWalletSessionIdentity();
  const [, navigate] = useLocation();
  const { locale } = useLocale();
  const services = useMemo(() => desktopAuthenticatorServices(navigate), [navigate]);
  return (
    <SettingsPage
      key={identity ?? NO_SESSION}
      identity={identity}
      navigate={navigate}
      displayNameField={(props) => <DisplayNameField {...props} />}
      contactsTab={(current) => <ContactsTab identity={current} />}
      contactsLabel={contactsText(locale).title}
      authenticatorPanel={<AuthenticatorManagementPanel services={services} confirmLabel={profileNameText(locale).save} />}
    />
  );
}
