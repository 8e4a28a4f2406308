// French (Canada) texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";
import { features as french } from "./fr";

/** The French texts with Canadian usage where it differs. */
export const features: LocaleFeatureTexts = {
  ...french,
  setup: {
    ...french.setup,
    createUpload: "Créer et téléverser",
    recoveryPackageUploaded: "Paquet téléversé. Conservez la clé de récupération séparément; elle ne peut pas être récupérée.",
    recoveryEncrypted: "Les paquets de récupération sont chiffrés sur cet appareil. Velmorant ne stocke que le texte chiffré; le TOTP ne peut pas déchiffrer un paquet.",
    saveBackupCodes: "Enregistrez ces codes de secours une seule fois :",
  },
};
