// The idle-lock dialog's title, body and button in every interface locale (data only).

const en = {
  idleTitle: "Wallet Locked",
  idleBody: "Your wallet has been automatically locked due to inactivity.",
  idleButton: "OK",
};

export type IdleLockTextKey = keyof typeof en;
export type IdleLockTexts = Record<IdleLockTextKey, string>;

export const idleLockTexts = {
  "en-US": en,
  "en-CA": en,
  fr: { idleTitle: "Portefeuille verrouillé", idleBody: "Votre portefeuille a été verrouillé automatiquement en raison de l’inactivité.", idleButton: "OK" },
  "fr-CA": { idleTitle: "Portefeuille verrouillé", idleBody: "Votre portefeuille a été verrouillé automatiquement en raison de l’inactivité.", idleButton: "OK" },
  de: { idleTitle: "Wallet gesperrt", idleBody: "Ihre Wallet wurde wegen Inaktivität automatisch gesperrt.", idleButton: "OK" },
  it: { idleTitle: "Wallet bloccato", idleBody: "Il tuo wallet è stato bloccato automaticamente per inattività.", idleButton: "OK" },
  es: { idleTitle: "Billetera bloqueada", idleBody: "Tu billetera se ha bloqueado automáticamente por inactividad.", idleButton: "Aceptar" },
  "pt-BR": { idleTitle: "Carteira bloqueada", idleBody: "Sua carteira foi bloqueada automaticamente por inatividade.", idleButton: "OK" },
  ru: { idleTitle: "Кошелёк заблокирован", idleBody: "Ваш кошелёк был автоматически заблокирован из-за неактивности.", idleButton: "ОК" },
  hi: { idleTitle: "वॉलेट लॉक हो गया", idleBody: "निष्क्रियता के कारण आपका वॉलेट स्वचालित रूप से लॉक कर दिया गया है।", idleButton: "ठीक है" },
  ja: { idleTitle: "ウォレットがロックされました", idleBody: "操作がなかったため、ウォレットは自動的にロックされました。", idleButton: "OK" },
  ko: { idleTitle: "지갑이 잠김", idleBody: "일정 시간 활동이 없어 지갑이 자동으로 잠겼습니다.", idleButton: "확인" },
  id: { idleTitle: "Dompet terkunci", idleBody: "Dompet Anda terkunci secara otomatis karena tidak ada aktivitas.", idleButton: "OK" },
  vi: { idleTitle: "Ví đã khóa", idleBody: "Ví của bạn đã tự động khóa do không có hoạt động.", idleButton: "OK" },
  tr: { idleTitle: "Cüzdan kilitlendi", idleBody: "Cüzdanınız hareketsizlik nedeniyle otomatik olarak kilitlendi.", idleButton: "Tamam" },
  nl: { idleTitle: "Wallet vergrendeld", idleBody: "Je wallet is wegens inactiviteit automatisch vergrendeld.", idleButton: "OK" },
  pl: { idleTitle: "Portfel zablokowany", idleBody: "Twój portfel został automatycznie zablokowany z powodu braku aktywności.", idleButton: "OK" },
  fa: { idleTitle: "کیف پول قفل شد", idleBody: "کیف پول شما به دلیل عدم فعالیت به‌طور خودکار قفل شد.", idleButton: "تأیید" },
  "zh-CN": { idleTitle: "钱包已锁定", idleBody: "由于长时间未操作，您的钱包已自动锁定。", idleButton: "确定" },
  ar: { idleTitle: "تم قفل المحفظة", idleBody: "تم قفل محفظتك تلقائيًا بسبب عدم النشاط.", idleButton: "موافق" },
} satisfies Record<string, IdleLockTexts>;

/** The texts of a locale; an unknown locale reads English. */
export function idleLockTextsFor(locale: string): IdleLockTexts {
  return Object.hasOwn(idleLockTexts, locale) ? idleLockTexts[locale as keyof typeof idleLockTexts] : en;
}
