// Vietnamese: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "ví" },
  { term: "vault", use: "kho", avoid: ["két sắt"] },
  { term: "keyring", use: "chùm khóa" },
  { term: "vault password", use: "mật khẩu kho" },
  { term: "recovery words", use: "cụm từ khôi phục / từ khôi phục" },
  { term: "BIP39 passphrase", use: "cụm mật khẩu" },
  { term: "backup", use: "sao lưu" },
  { term: "authenticator", use: "ứng dụng xác thực" },
  { term: "backup code", use: "mã dự phòng" },
  { term: "send", use: "gửi" },
  { term: "receive", use: "nhận" },
  { term: "network fee", use: "phí mạng" },
  { term: "service fee", use: "phí dịch vụ" },
  { term: "quote", use: "báo giá" },
  { term: "confirmed", use: "đã xác nhận" },
  { term: "authorised", use: "đã ủy quyền" },
  { term: "cancelled", use: "đã hủy" },
  { term: "reversed", use: "đã đảo ngược" },
  { term: "pending", use: "đang chờ" },
  { term: "security hold", use: "tạm giữ bảo mật" },
  { term: "address of the reader", use: "bạn" },
  { term: "transfer", use: "chuyển khoản", avoid: ["chuyển tiền", "giao dịch chuyển"] },
  { term: "settlement (thanh toán is a payment)", use: "quyết toán", avoid: ["được thanh toán trong", "được thanh toán thành công", "thời gian thanh toán", "sau khi thanh toán", "đang được thanh toán"] },
];
