// Japanese: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "ウォレット", avoid: ["財布"] },
  { term: "vault", use: "ボールト", avoid: ["金庫"] },
  { term: "keyring", use: "キーリング" },
  { term: "vault password", use: "ボールトのパスワード" },
  { term: "recovery words", use: "リカバリーフレーズ / リカバリーワード", avoid: ["復元フレーズ", "シードフレーズ"] },
  { term: "BIP39 passphrase", use: "パスフレーズ" },
  { term: "backup", use: "バックアップ" },
  { term: "authenticator", use: "認証アプリ" },
  { term: "backup code", use: "バックアップコード" },
  { term: "send", use: "送金" },
  { term: "receive", use: "受け取り" },
  { term: "network fee", use: "ネットワーク手数料" },
  { term: "service fee", use: "サービス手数料" },
  { term: "quote", use: "見積もり" },
  { term: "confirmed", use: "確認済み" },
  { term: "authorised", use: "承認済み" },
  { term: "cancelled", use: "キャンセル済み" },
  { term: "reversed", use: "組戻し済み", avoid: ["取り消し済み", "差し戻し"] },
  { term: "pending", use: "処理待ち (apart from the security hold, セキュリティ保留)" },
  { term: "security hold", use: "セキュリティ保留" },
  { term: "sign", use: "署名" },
  { term: "confirmed on the chain", use: "確認", avoid: ["未承認", "承認されるまで", "承認されるのを", "承認待ち", "承認数", "の承認を待"] },
  { term: "recovery (package, request)", use: "リカバリー", avoid: ["復元パッケージ", "復旧"] },
];
