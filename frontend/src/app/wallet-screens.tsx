// The wallet's screens behind the gates: the routes with every screen they reach, the setup page
// the access gate offers without a full session and the recovery send page it offers with one.
// They are a chunk of their own, so a new profile's first screen (the terms) does not wait for
// them; the gates themselves stay in the application chunk.

export { AppRoutes } from "./app-routes";
export { WalletSetupPage } from "./wallet-setup-page";
export { RecoverySendPage } from "../features/send/recovery-send-page";
