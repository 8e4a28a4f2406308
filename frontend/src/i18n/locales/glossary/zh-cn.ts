// Simplified Chinese: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "钱包" },
  { term: "vault", use: "保险库", avoid: ["金库"] },
  { term: "keyring", use: "密钥环" },
  { term: "vault password", use: "保险库密码" },
  { term: "recovery words", use: "助记词", avoid: ["恢复短语", "恢复单词", "恢复词"] },
  { term: "BIP39 passphrase", use: "密码短语" },
  { term: "backup", use: "备份" },
  { term: "authenticator", use: "身份验证器" },
  { term: "send", use: "发送" },
  { term: "receive", use: "接收" },
  { term: "network fee", use: "网络费" },
  { term: "service fee", use: "服务费" },
  { term: "quote", use: "报价" },
  { term: "confirmed", use: "已确认" },
  { term: "authorised", use: "已授权" },
  { term: "cancelled", use: "已取消" },
  { term: "reversed", use: "已冲回" },
  { term: "pending", use: "待处理" },
  { term: "security hold", use: "安全限制 (冻结 is a frozen wallet or payment)", avoid: ["安全冻结"] },
  { term: "address of the reader", use: "您", avoid: ["你的", "你可以"] },
  { term: "backup code", use: "备用码", avoid: ["备用代码"] },
  { term: "authenticator code", use: "验证码", avoid: ["身份验证器代码"] },
];
