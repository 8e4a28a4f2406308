// Words a reader could take for another idea. The security hold is worded apart from the idle
// lock and from a frozen payment (a user who reads a hold as a lock keeps trying the password); an
// on-chain confirmation never takes the word for authorising (the user would look for something to
// approve); no text names an internal "Admin"; and a text that names a button quotes it as the
// button reads.

import { describe, expect, it } from "vitest";
import { localeCatalog, localeTexts } from "../../scripts/locale-catalog";
import { SUPPORTED_LOCALES, type Locale } from "./locales";

const catalog = await localeCatalog();

/** The locale's texts by place ("settings securityHold"), lower-cased and composed alike for comparison. */
function textsOf(locale: Locale): (place: string) => string {
  const texts = new Map(localeTexts(catalog, locale));
  return (place) => {
    const text = texts.get(place);
    expect(text, `${locale}: no text at ${place}`).toBeDefined();
    return text!.normalize("NFC").toLowerCase();
  };
}

const word = (text: string) => text.normalize("NFC").toLowerCase();

/** Compared as `word` does, without Arabic vowel signs and shadda (a root matches however it is voiced). */
const bare = (text: string) => word(text).replace(/[\u064B-\u065F\u0670]/gu, "");

describe("the security hold, the idle lock, a frozen payment and a pending one", () => {
  // Texts that speak of a pending payment or pending funds: none may read as held.
  const pendingPlaces = [
    "statusLabels txStatusPending",
    "transaction txStatusPending",
    "transaction txPendingNetwork",
    "transaction txConfirmationsPending",
    "send fundsNoVerifiedOutputs",
    "send noticeAdvice",
    "payment messages existingPending",
    "payments in progress subtitle",
    "payments in progress outstanding",
    "payments in progress footer",
    "payments in progress noVerifiedOutputs",
  ];
  // Service-wide reasons a Bitcoin send cannot be prepared: the user's own wallet is not held.
  const serviceReasonPlaces = ["funds check reasonPaused", "funds check reasonSecurityCheck"];
  // A security check that was refused, and work the browser preview does not run: neither is frozen.
  const refusedPlaces = ["auto-lock dialog blockedTitle", "settings failClosedDetails"];

  // locale, the hold's words (as every hold text writes them), the root of the idle lock's word, the
  // root of "frozen", the root of the hold's word (a pattern: an Arabic root's letters need not be
  // adjacent), the pending status as its label reads
  it.each([
    ["en-US", "security hold", "lock", "froz", "hold", "pending"],
    ["en-CA", "security hold", "lock", "froz", "hold", "pending"],
    ["fr", "blocage de sécurité", "verrouill", "gel", "blocage", "en attente"],
    ["fr-CA", "blocage de sécurité", "verrouill", "gel", "blocage", "en attente"],
    ["de", "Sicherheitsstopp", "sperr", "fror", "stopp", "ausstehend"],
    ["it", "sospensione di sicurezza", "blocc", "congel", "sospe", "in attesa"],
    ["es", "retención de seguridad", "bloque", "congel", "retenc", "pendiente"],
    ["pt-BR", "suspensão de segurança", "bloque", "congel", "suspens", "pendente"],
    ["ru", "защитное ограничение", "блокир", "заморож", "огранич", "в ожидании"],
    ["hi", "सुरक्षा रोक", "लॉक", "फ़्रीज़", "रोक", "लंबित"],
    ["ja", "セキュリティ保留", "ロック", "凍結", "保留", "処理待ち"],
    ["ko", "보안상 이용 제한", "잠", "동결", "제한", "대기 중"],
    ["id", "penahanan keamanan", "kunci", "beku", "penahan", "tertunda"],
    ["vi", "giữ bảo mật", "khóa", "đóng băng", "tạm giữ", "đang chờ"],
    ["tr", "güvenlik blokesi", "kilit", "dondur", "bloke", "beklemede"],
    ["nl", "beveiligingsblokkade", "vergrendel", "bevroren", "blokkade", "in behandeling"],
    ["pl", "wstrzymanie bezpieczeństwa", "blok", "zamroż", "wstrzyma", "oczekująca"],
    ["fa", "توقف امنیتی", "قفل", "مسدود", "توقف", "در انتظار"],
    ["zh-CN", "安全限制", "锁定", "冻结", "限制", "待处理"],
    ["ar", "تعليق أمني", "قفل", "مجمّد", "علي?ق", "قيد الانتظار"],
  ] as const)("%s: the hold is %j, apart from the lock (%s…), a freeze (%s…) and pending", (locale, hold, lock, freeze, holdStem, pending) => {
    const text = textsOf(locale);
    const [holdWord, lockRoot, freezeRoot] = [word(hold), word(lock), word(freeze)];
    const [holdRoot, pendingWord] = [new RegExp(bare(holdStem), "u"), bare(pending)];
    expect(bare(text("settings securityHold"))).toMatch(holdRoot);
    expect(bare(text("statusLabels txStatusPending"))).toBe(pendingWord);
    for (const place of [...pendingPlaces, ...serviceReasonPlaces]) expect(bare(text(place)), `${locale} ${place}`).not.toMatch(holdRoot);
    for (const place of ["settings securityHold", "security hold holdBody"]) {
      expect(bare(text(place)), `${locale} ${place}`).not.toContain(pendingWord);
    }
    for (const place of refusedPlaces) expect(text(place), `${locale} ${place}`).not.toContain(freezeRoot);
    for (const place of ["settings securityHold", "security hold holdBody"]) {
      expect(text(place), `${locale} ${place}`).toContain(holdWord);
      expect(text(place), `${locale} ${place}`).not.toContain(lockRoot);
      expect(text(place), `${locale} ${place}`).not.toContain(freezeRoot);
    }
    expect(text("idle lock idleTitle")).toContain(lockRoot);
    expect(text("idle lock idleTitle")).not.toContain(holdWord);
    expect(text("statusLabels txStatusFrozen")).toContain(freezeRoot);
    expect(text("statusLabels txStatusFrozen")).not.toContain(holdWord);
    expect(text("statusLabels txStatusFrozen")).not.toContain(lockRoot);
  });
});

describe("an on-chain confirmation and an authorisation", () => {
  const confirmationPlaces = [
    "statusLabels txStatusAwaitingBitcoinConfirmation",
    "receipt txStatusAwaitingBitcoinConfirmation",
    "transaction txAwaitingBitcoinConfirmation",
    "transaction txConfirmationsPending",
    "transaction txNodeSummary",
    "paymentProgress fundingConfirming",
    "activity labels confirmations",
  ];

  // locale, the root of the word for a network confirmation, the root of the word for authorising
  it.each([
    ["en-US", "confirm", "authori"],
    ["en-CA", "confirm", "authori"],
    ["fr", "confirm", "autoris"],
    ["fr-CA", "confirm", "autoris"],
    ["de", "bestätig", "autoris"],
    ["it", "confer", "autorizz"],
    ["es", "confirm", "autoriz"],
    ["pt-BR", "confirm", "autoriz"],
    ["ru", "подтвержд", "разреш"],
    ["hi", "पुष्टि", "अधिकृत"],
    ["ja", "確認", "承認"],
    ["ko", "확인", "승인"],
    ["id", "konfirmasi", "otoris"],
    ["vi", "xác nhận", "ủy quyền"],
    ["tr", "onay", "yetki"],
    ["nl", "bevestig", "autoris"],
    ["pl", "potwierdz", "autoryz"],
    ["fa", "تأیید", "مجاز"],
    ["zh-CN", "确认", "授权"],
    ["ar", "تأكيد", "مفوَّض"],
  ] as const)("%s: a confirmation reads %s…, never %s…", (locale, confirmation, authorisation) => {
    const text = textsOf(locale);
    for (const place of confirmationPlaces) {
      expect(text(place), `${locale} ${place}`).toContain(word(confirmation));
      expect(text(place), `${locale} ${place}`).not.toContain(word(authorisation));
    }
    expect(text("statusLabels txStatusAuthorised")).toContain(word(authorisation));
  });
});

describe("the keyring", () => {
  // The user is sent to the system's keyring manager by name and told a key is gone from a
  // keyring: every text whose English says "keyring" uses the locale's one word for it, and none
  // uses another (the word is also what the user types to find the manager). The service
  // agreement follows at its next revision.
  const english = localeTexts(catalog, "en-US").filter(([place, text]) => /keyring/i.test(text) && !place.startsWith("agreement"));

  // locale, the locale's word (a pattern: inflected forms count), other words for it that must not appear
  it.each([
    ["en-US", /keyring/u, []],
    ["en-CA", /keyring/u, []],
    ["fr", /trousseau/u, []],
    ["fr-CA", /trousseau/u, []],
    ["de", /schlüsselbund/u, []],
    ["it", /portachiavi/u, []],
    ["es", /llavero/u, []],
    ["pt-BR", /chaveiro/u, []],
    ["ru", /связ(к|ок)/u, []],
    ["hi", /कीरिंग/u, []],
    ["ja", /キーリング/u, []],
    ["ko", /키링/u, []],
    ["id", /gantungan kunci/u, ["keyring"]],
    ["vi", /chùm khóa/u, ["keyring", "chuỗi khóa"]],
    ["tr", /anahtarl[ıi]/u, []],
    ["nl", /sleutelbos/u, ["sleutelhanger"]],
    ["pl", /pęk\S* kluczy/u, []],
    ["fa", /دسته‌کلید/u, []],
    ["zh-CN", /密钥环/u, []],
    ["ar", /سلسل|سلاس/u, ["حلقة مفاتيح", "حلقات المفاتيح", "حلقة المفاتيح"]],
  ] as const)("%s names it %s in every keyring text", (locale, keyring, others: readonly string[]) => {
    const texts = new Map(localeTexts(catalog, locale));
    expect(english.length).toBeGreaterThanOrEqual(5);
    const problems = english.flatMap(([place]) => {
      // a table the locale does not have reads the English one
      if (!texts.has(place)) return [];
      const text = word(texts.get(place)!);
      const own = keyring.test(text) ? [] : [`${place} lacks the keyring's word: ${text}`];
      return [...own, ...others.filter((other) => text.includes(word(other))).map((other) => `${place} says "${other}"`)];
    });
    expect(problems).toEqual([]);
  });
});

describe("every locale", () => {
  it.each(SUPPORTED_LOCALES.map((locale) => [locale]))("%s names no internal Admin", (locale) => {
    const admin = /(?<![\p{L}\p{N}])Admin(?![\p{L}\p{N}])/u;
    expect(localeTexts(catalog, locale).filter(([, text]) => admin.test(text))).toEqual([]);
  });

  // French sets a non-breaking space before a colon (U+00A0, or U+202F in France), so the colon
  // never begins a line.
  it.each([["fr"], ["fr-CA"]] as const)("%s never sets a plain space before a colon", (locale) => {
    expect(localeTexts(catalog, locale).filter(([, text]) => / :/u.test(text))).toEqual([]);
  });

  // the place that names a button, and the button's own text
  const quotedButtons = [["settings dangerZoneDescription", "setup page manageWallet"]] as const;

  it.each(SUPPORTED_LOCALES.map((locale) => [locale]))("%s quotes a button exactly as the button reads", (locale) => {
    const texts = new Map(localeTexts(catalog, locale));
    for (const [place, button] of quotedButtons) {
      expect(texts.get(place), `${locale} ${place}`).toContain(texts.get(button));
    }
  });
});
