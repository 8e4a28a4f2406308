// The security-hold screen's three texts in every interface locale (data only).

import { canadianTable } from "../../i18n/canadian-spelling";

const en = {
  holdTitle: "Wallet temporarily restricted",
  holdBody:
    "A security hold has been applied to your wallet. Velmorant payment services are restricted until an authorised release. For assistance, contact Velmorant Support.",
  holdKeys: "Your private keys remain under your control.",
};

export type HoldTextKey = keyof typeof en;
export type HoldTexts = Record<HoldTextKey, string>;

export const holdTexts = {
  "en-US": en,
  "en-CA": canadianTable(en),
  fr: {
    holdTitle: "Portefeuille temporairement restreint",
    holdBody:
      "Une mesure de blocage de sécurité a été appliquée à votre portefeuille. Les services de paiement Velmorant sont restreints jusqu’à une levée autorisée. Pour obtenir de l’aide, contactez l’assistance Velmorant.",
    holdKeys: "Vos clés privées restent sous votre contrôle.",
  },
  "fr-CA": {
    holdTitle: "Portefeuille temporairement restreint",
    holdBody:
      "Un blocage de sécurité a été appliqué à votre portefeuille. Les services de paiement Velmorant sont restreints jusqu’à une levée autorisée. Pour obtenir de l’aide, communiquez avec le soutien Velmorant.",
    holdKeys: "Vos clés privées demeurent sous votre contrôle.",
  },
  de: {
    holdTitle: "Wallet vorübergehend eingeschränkt",
    holdBody:
      "Für Ihre Wallet wurde ein Sicherheitsstopp verhängt. Die Zahlungsdienste von Velmorant sind bis zu einer autorisierten Freigabe eingeschränkt. Wenden Sie sich für Unterstützung an den Velmorant-Support.",
    holdKeys: "Ihre privaten Schlüssel bleiben unter Ihrer Kontrolle.",
  },
  it: {
    holdTitle: "Wallet temporaneamente limitato",
    holdBody:
      "Al tuo wallet è stata applicata una sospensione di sicurezza. I servizi di pagamento Velmorant sono limitati fino a una revoca autorizzata. Per assistenza, contatta il supporto Velmorant.",
    holdKeys: "Le tue chiavi private restano sotto il tuo controllo.",
  },
  es: {
    holdTitle: "Billetera restringida temporalmente",
    holdBody:
      "Se aplicó una retención de seguridad a tu billetera. Los servicios de pago de Velmorant están restringidos hasta una liberación autorizada. Si necesitas ayuda, comunícate con el soporte de Velmorant.",
    holdKeys: "Tus claves privadas siguen bajo tu control.",
  },
  "pt-BR": {
    holdTitle: "Carteira temporariamente restrita",
    holdBody:
      "Uma suspensão de segurança foi aplicada à sua carteira. Os serviços de pagamento do Velmorant estão restritos até uma liberação autorizada. Para obter ajuda, entre em contato com o suporte do Velmorant.",
    holdKeys: "Suas chaves privadas continuam sob seu controle.",
  },
  ru: {
    holdTitle: "Кошелёк временно ограничен",
    holdBody:
      "На ваш кошелёк наложено защитное ограничение. Платёжные сервисы Velmorant ограничены до его санкционированного снятия. За помощью обратитесь в службу поддержки Velmorant.",
    holdKeys: "Ваши закрытые ключи остаются под вашим контролем.",
  },
  hi: {
    holdTitle: "वॉलेट अस्थायी रूप से प्रतिबंधित",
    holdBody:
      "आपके वॉलेट पर सुरक्षा रोक लगाई गई है। अधिकृत रिलीज़ होने तक Velmorant भुगतान सेवाएँ प्रतिबंधित हैं। सहायता के लिए Velmorant सपोर्ट से संपर्क करें।",
    holdKeys: "आपकी निजी कुंजियाँ आपके नियंत्रण में रहती हैं।",
  },
  ja: {
    holdTitle: "ウォレットは一時的に制限されています",
    holdBody:
      "お使いのウォレットにセキュリティ保留が適用されました。承認された解除が行われるまで、Velmorant の決済サービスは制限されます。サポートが必要な場合は、Velmorant サポートにお問い合わせください。",
    holdKeys: "秘密鍵は引き続きお客様の管理下にあります。",
  },
  ko: {
    holdTitle: "지갑이 일시적으로 제한됨",
    holdBody:
      "지갑에 보안상 이용 제한이 적용되었습니다. 승인된 해제가 있을 때까지 Velmorant 결제 서비스가 제한됩니다. 도움이 필요하면 Velmorant 지원팀에 문의하세요.",
    holdKeys: "개인 키는 계속 사용자가 관리합니다.",
  },
  id: {
    holdTitle: "Dompet dibatasi sementara",
    holdBody:
      "Penahanan keamanan telah diterapkan pada dompet Anda. Layanan pembayaran Velmorant dibatasi hingga ada pelepasan yang sah. Untuk bantuan, hubungi Dukungan Velmorant.",
    holdKeys: "Kunci privat Anda tetap berada dalam kendali Anda.",
  },
  vi: {
    holdTitle: "Ví tạm thời bị hạn chế",
    holdBody:
      "Ví của bạn đã bị áp dụng lệnh giữ bảo mật. Các dịch vụ thanh toán Velmorant bị hạn chế cho đến khi được gỡ bỏ có ủy quyền. Để được hỗ trợ, hãy liên hệ Bộ phận hỗ trợ Velmorant.",
    holdKeys: "Khóa riêng tư của bạn vẫn nằm trong quyền kiểm soát của bạn.",
  },
  tr: {
    holdTitle: "Cüzdan geçici olarak kısıtlandı",
    holdBody:
      "Cüzdanınıza bir güvenlik blokesi uygulandı. Velmorant ödeme hizmetleri, yetkili bir kaldırma işlemine kadar kısıtlıdır. Yardım için Velmorant Destek ile iletişime geçin.",
    holdKeys: "Özel anahtarlarınız sizin kontrolünüzde kalır.",
  },
  nl: {
    holdTitle: "Wallet tijdelijk beperkt",
    holdBody:
      "Er is een beveiligingsblokkade op je wallet geplaatst. De betaaldiensten van Velmorant blijven beperkt totdat de blokkade met autorisatie wordt opgeheven. Neem voor hulp contact op met Velmorant Support.",
    holdKeys: "Je privésleutels blijven onder je beheer.",
  },
  pl: {
    holdTitle: "Portfel tymczasowo ograniczony",
    holdBody:
      "Wobec Twojego portfela zastosowano wstrzymanie bezpieczeństwa. Usługi płatnicze Velmorant są ograniczone do czasu autoryzowanego zwolnienia. Aby uzyskać pomoc, skontaktuj się z pomocą techniczną Velmorant.",
    holdKeys: "Twoje klucze prywatne pozostają pod Twoją kontrolą.",
  },
  fa: {
    holdTitle: "کیف پول موقتاً محدود شده است",
    holdBody:
      "یک توقف امنیتی روی کیف پول شما اعمال شده است. خدمات پرداخت Velmorant تا آزادسازی مجاز محدود است. برای دریافت کمک با پشتیبانی Velmorant تماس بگیرید.",
    holdKeys: "کلیدهای خصوصی شما همچنان در اختیار خودتان است.",
  },
  "zh-CN": {
    holdTitle: "钱包暂时受限",
    holdBody: "您的钱包已被施加安全限制。在获得授权解除之前，Velmorant 支付服务将受到限制。如需帮助，请联系 Velmorant 支持团队。",
    holdKeys: "您的私钥仍由您自己掌控。",
  },
  ar: {
    holdTitle: "المحفظة مقيدة مؤقتًا",
    holdBody:
      "تم تطبيق تعليق أمني على محفظتك. خدمات الدفع من Velmorant مقيدة حتى يتم رفع التعليق بشكل مفوَّض. للمساعدة، تواصل مع دعم Velmorant.",
    holdKeys: "تظل مفاتيحك الخاصة تحت سيطرتك.",
  },
} satisfies Record<string, HoldTexts>;

export type HoldLocale = keyof typeof holdTexts;

export function isHoldLocale(value: unknown): value is HoldLocale {
  return typeof value === "string" && Object.hasOwn(holdTexts, value);
}
