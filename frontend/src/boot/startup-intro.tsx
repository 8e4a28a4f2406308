// The brand intro that plays over the starting application inside the desktop window.

import { useEffect, useState, type ReactNode } from "react";
import { isNativeDesktop } from "../native-bridge/desktop";

export const STARTUP_INTRO_MS = 5900;

function prefersReducedMotion(): boolean {
  try {
    return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
  } catch {
    return false;
  }
}

function shouldPlayIntro(): boolean {
  return isNativeDesktop() && !prefersReducedMotion();
}

export function StartupIntro({ children }: { children?: ReactNode }) {
  // Decided once, at the first render: the intro never plays again in this page load.
  const [plays] = useState(shouldPlayIntro);
  const [showing, setShowing] = useState(plays);

  useEffect(() => {
    if (!showing) return;
    const timer = setTimeout(() => setShowing(false), STARTUP_INTRO_MS);
    return () => clearTimeout(timer);
  }, [showing]);

  if (!plays) return <>{children}</>;

  return (
    <>
      <div className="qor-app-ready" inert={showing} aria-hidden={showing ? true : undefined}>
        {children}
      </div>
      {showing && (
        <div className="qor-intro" role="status" aria-label="Quorvast Systems Ltd. Starting Velmorant.">
          <div className="qor-brand">
            <div className="qor-title">QUORVAST</div>
            <div className="qor-subtitle">SYSTEMS LTD</div>
            <div className="qor-divider" />
            <div className="qor-product">VELMORANT</div>
            <div className="qor-security">
              <div className="qor-security-ring" aria-hidden="true">
                <span />
              </div>
              <div className="qor-security-label">APPLYING SECURITY</div>
            </div>
          </div>
        </div>
      )}
    </>
  );
}
