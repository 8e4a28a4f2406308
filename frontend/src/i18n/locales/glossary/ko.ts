// Korean: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "지갑" },
  { term: "vault", use: "금고", avoid: ["보관함"] },
  { term: "keyring", use: "키링" },
  { term: "vault password", use: "금고 비밀번호" },
  { term: "recovery words", use: "복구 문구 / 복구 단어", avoid: ["시드 문구"] },
  { term: "BIP39 passphrase", use: "암호 문구" },
  { term: "backup", use: "백업" },
  { term: "authenticator", use: "인증 앱" },
  { term: "backup code", use: "백업 코드" },
  { term: "send", use: "보내기" },
  { term: "receive", use: "받기" },
  { term: "network fee", use: "네트워크 수수료" },
  { term: "service fee", use: "서비스 수수료" },
  { term: "quote", use: "견적" },
  { term: "confirmed", use: "확인됨" },
  { term: "authorised", use: "승인됨" },
  { term: "cancelled", use: "취소됨" },
  { term: "reversed", use: "되돌려짐", avoid: ["취소 환원", "환원됨"] },
  { term: "pending", use: "대기 중" },
  { term: "activity log", use: "활동 로그", avoid: ["활동 기록"] },
  { term: "security hold", use: "보안상 이용 제한", avoid: ["보안 보류"] },
  { term: "sign", use: "서명" },
  { term: "transfer", use: "송금", avoid: ["이체"] },
  { term: "watch-only", use: "보기 전용", avoid: ["조회 전용"] },
  { term: "recipient", use: "수취인", avoid: ["받는 사람"] },
];
