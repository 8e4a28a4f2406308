// The route on which the authenticator can be enrolled on purpose.

export const AUTHENTICATOR_SETUP_PATH = "/wallet-setup/authenticator";
