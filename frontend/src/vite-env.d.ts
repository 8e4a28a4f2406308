/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_VELMORANT_API_ORIGIN?: string;
  /** Customer help address shown on the security-hold screen; absent leaves the line out. */
  readonly VITE_VELMORANT_SUPPORT_EMAIL?: string;
  /** The product web site linked from the security page (https only); absent leaves the link out. */
  readonly VITE_VELMORANT_PRODUCT_SITE?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
