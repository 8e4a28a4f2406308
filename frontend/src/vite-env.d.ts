/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_VELMORANT_API_ORIGIN?: string;
  /** Customer help address shown on the security-hold screen; absent leaves the line out. */
  readonly VITE_VELMORANT_SUPPORT_EMAIL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
