// French (Canada) texts for the shared tables: the French tables with Canadian usage where it differs.

import type { LocaleTables } from "../tables";
import { transmittedTable } from "./features/fr-ca-submission";
import { tables as frenchTables } from "./fr";

// "Soumission" is the quote here; submitting is "transmettre".
const french = transmittedTable(frenchTables);

export const tables: LocaleTables = {
  ...french,
  general: {
    ...french.general,
    copiedClipboard: "Copié dans le presse-papier.",
  },
  settings: {
    ...french.settings,
    networkLastSync: "Dernière synchronisation",
    toggleSidebar: "Afficher ou masquer la barre latérale",
    productUpdateAvailable: "Mise à jour disponible",
  },
  transaction: {
    ...french.transaction,
    txQuoteValid: "Soumission valide jusqu’à {time}",
    txQuoteExpired: "La soumission a expiré. Vérifiez à nouveau le transfert.",
    txQuoteMismatch: "La soumission ne correspond plus au transfert.",
    txSendAnother: "Faire un autre envoi",
    txWalletAddress: "Adresse du portefeuille",
  },
};

export { features } from "./features/fr-ca";
