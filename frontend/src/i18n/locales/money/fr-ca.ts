// French (Canada) texts of the funds-check, payment-message and route-split tables: the French
// ones with Quebec usage, and the texts that name support or a quote written for Quebec (data only).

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
    quoteAmounts: "Les montants de la soumission n’ont pas pu être vérifiés.",
    quotePrivateFeeTerms: "Les conditions de frais de la part financée par Private n’ont pas pu être vérifiées. Mettez à jour le serveur et demandez une nouvelle soumission.",
    quoteServiceFee: "Les frais de service ne correspondent pas au montant financé par Private. Demandez une nouvelle soumission.",
    quoteDebit: "Le débit de la soumission ne correspond pas au montant et aux frais.",
    quoteSplitTerms: "Les conditions de frais de la part financée par Private ou la répartition des soldes n’ont pas pu être vérifiées. Demandez une nouvelle soumission.",
    quoteCombinedQuote: "Demandez au serveur mis à jour une nouvelle soumission de financement combiné.",
    quoteUnavailable: "Aucune soumission faisant foi sur le solde dépensable n’est disponible.",
  },
  paymentMessages: french.paymentMessages,
  routeSplit: french.routeSplit,
};
