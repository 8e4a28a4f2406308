// French (Canada) texts of the funds-check and payment-message tables: the French ones with Quebec
// usage, and the texts that name support written for Quebec (data only).

import { transmittedTable } from "../features/fr-ca-submission";
import { money as frenchMoney } from "./fr";

const french = transmittedTable(frenchMoney);

export const money = {
  fundsCheck: {
    ...french.fundsCheck,
    reserveUnavailable: "La couverture Bitcoin ne peut pas préparer ce montant et sa monnaie pour le moment. Réessayez plus tard ou communiquez avec le service à la clientèle.",
    descriptorUnavailable: "La préparation Bitcoin n’est pas configurée. Communiquez avec le service à la clientèle avant d’envoyer.",
    changeUnavailable: "La préparation de la monnaie Bitcoin n’est pas disponible. Réessayez plus tard ou communiquez avec le service à la clientèle.",
    preparationUnavailable: "La transaction Bitcoin non signée n’a pas pu être vérifiée. Réessayez plus tard ou communiquez avec le service à la clientèle.",
    walletFrozen: "Ce portefeuille est gelé. Communiquez avec le service à la clientèle avant d’envoyer.",
    walletUnavailable: "Ce portefeuille ne peut pas envoyer pour le moment. Authentifiez-vous de nouveau ou communiquez avec le service à la clientèle.",
    unexpectedResponse: "Le serveur a renvoyé une réponse inattendue. Relancez la vérification des fonds et des frais ou communiquez avec le service à la clientèle.",
    notReady: "Impossible de préparer cet envoi Bitcoin\u00a0: {reasons}. Réessayez plus tard ou communiquez avec le service à la clientèle.",
    readinessUnverified: "La disponibilité des retraits Bitcoin n’a pas pu être vérifiée. Réessayez plus tard ou communiquez avec le service à la clientèle.",
    feeNotConverged: "Des frais de retrait Bitcoin fiables n’ont pas pu être calculés. Réessayez plus tard ou communiquez avec le service à la clientèle.",
    notPermitted: "Le serveur n’a pas autorisé cette vérification des fonds et des frais. Authentifiez-vous de nouveau ou communiquez avec le service à la clientèle.",
    serverUnverifiedStatus: "Le serveur n’a pas pu vérifier les fonds dépensables et les frais (HTTP {status}). Relancez la vérification ou communiquez avec le service à la clientèle.",
    serverUnverified: "Le serveur n’a pas pu vérifier les fonds dépensables et les frais. Relancez la vérification ou communiquez avec le service à la clientèle.",
  },
  paymentMessages: french.paymentMessages,
  routeSplit: french.routeSplit,
};
