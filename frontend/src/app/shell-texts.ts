// The few texts of the shell's stand-in screens (data only). They go with the screens that
// replace them.

const en = {
  walletSetup: "Wallet setup",
  updates: "Updates",
  analytics: "Analytics",
  notFound: "Page not found",
  notFoundBody: "There is nothing at this address.",
  backToOverview: "Back to overview",
  screenPending: "This screen is not available in this build yet.",
};

export type ShellTextKey = keyof typeof en;

export const shellTexts: Readonly<Record<"en-US", Record<ShellTextKey, string>>> = { "en-US": en };
