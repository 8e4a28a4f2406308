// French (Canada) texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";
import { transmittedTable } from "./fr-ca-submission";
import { features as frenchFeatures } from "./fr";
import { money } from "../money/fr-ca";

// "Soumission" is the quote here; submitting is "transmettre".
const french = transmittedTable(frenchFeatures);

/** The French texts with Canadian usage where it differs. */
export const features: LocaleFeatureTexts = {
  ...french,
  ...money,
  setup: {
    ...french.setup,
    recoveryPackageUploaded: "Paquet téléversé. Conservez la clé de récupération séparément; elle ne peut pas être récupérée.",
    recoveryEncrypted: "Les paquets de récupération sont chiffrés sur cet appareil. Velmorant ne stocke que le texte chiffré; le TOTP ne peut pas déchiffrer un paquet.",
  },
  authenticator: {
    ...french.authenticator,
    scanTitle: "1. Balayer avec une application d’authentification",
    scanBody: "Ouvrez Google Authenticator ou Microsoft Authenticator, ajoutez un nouveau compte et balayez ce code QR.",
    show: "Impossible de balayer le code? Afficher la clé de configuration",
    warning: "Le balayage ne termine pas l’inscription. Vérifiez le code ci-dessous pour associer votre appareil.",
  },
  send: {
    ...french.send,
    fundsReady: "Vérification des fonds réussie. Débit total selon la soumission : {total} sats, frais compris. Revérifié avant l’autorisation.",
    fundingMainnetOnlyDescription: "Dépense uniquement des sorties Bitcoin confirmées et disponibles indépendamment que vous contrôlez. Les fonds Private et les réservations de paiements antérieurs restent intacts; les frais de minage du réseau s’appliquent.",
  },
};
